/*
 * Builds the waiting HUD in one function: it asks for an animated HUD on a null target, gives it a
 * ring mode, two localized texts and a button bound to the caller's callback, and returns it for
 * the caller to feed with progress.
 */
#include "compression/screens/ZKCompressWaitingEmslHUD.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"

namespace ZKCompressWaitingEmslHUD {

std::shared_ptr<tov::ProgressHUD> show(std::function<void()> cancel)
{
    auto hud = tov::ProgressHUD::showHUDAddedTo(nullptr, true);
    if (!hud)
        return nullptr;
    hud->setMode(tov::ProgressHUDMode::AnnularDeterminate);
    hud->removeFromSuperViewOnHide = true;
    hud->label()->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Compressing", "Compressing"));
    hud->detailsLabel()->setText(
        ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Please do not leave the app", "Please do not leave the app"));
    hud->setContentColor(tov::Color::black());
    hud->button()->setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"), tov::ControlStateNormal);
    hud->button()->addAction(
        [cancel = std::move(cancel)](tov::Control&) {
            // Calling an empty std::function throws, so a tap without a callback does nothing
            // here.
            if (cancel)
                cancel();
        },
        tov::ControlEventTouchUpInside);
    return hud;
}

}
