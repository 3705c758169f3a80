/*
 * Shows and hides the one HUD whose weak reference the calling screen passes in; show begins with
 * hide, so a second call replaces the HUD instead of stacking another.
 */
#include "editing/screens/ZKEditEserWaitingHUD.h"

#include "frame/base/ZKLocalizeEoesUtil.h"

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

namespace ZKEditEserWaitingHUD {

void show(std::weak_ptr<tov::ProgressHUD>& hud)
{
    hide(hud);
    const auto windows = tov::Application::shared().windows();
    // Without a window hud stays empty, and a later hide does nothing.
    if (windows.empty())
        return;
    auto shown = tov::ProgressHUD::showHUDAddedTo(windows.front(), false);
    shown->setMode(tov::ProgressHUDMode::Indeterminate);
    shown->label()->setText(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Converting, please wait!", "Converting, please wait!"));
    shown->setContentColor(tov::Color::black());
    shown->removeFromSuperViewOnHide = true;
    shown->showAnimated(true);
    hud = shown;
}

void hide(std::weak_ptr<tov::ProgressHUD>& hud)
{
    // The HUD may be gone already, so the lock decides whether there is one to hide.
    if (auto shown = hud.lock())
        shown->hideAnimated(false);
    hud.reset();
}

}
