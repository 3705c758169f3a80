/*
 * Shows a text-only progress HUD over a view and schedules its own animated hide, handing the HUD
 * back so the caller can adjust it.
 */
#include "platform/ui/Toast.h"

namespace tov {

std::shared_ptr<ProgressHUD> Toast::show(const std::shared_ptr<View>& view, const std::string& message, double seconds)
{
    auto hud = ProgressHUD::showHUDAddedTo(view, true);
    if (!hud)
        return nullptr;
    hud->setMode(ProgressHUDMode::Text);
    hud->detailsLabel()->setText(message);
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimatedAfterDelay(true, seconds);
    return hud;
}

} // namespace tov
