/*
 * Builds the hub's short-lived messages. Both HUD methods look up their host view afresh on each
 * call, while the alert methods use the controller they are given and return without effect when
 * it is null. The only state is a weak reference to the waiting HUD, which links showing,
 * replacing and dismissing it; tips are not tracked and end by their own delay.
 */
#include "frame/hub/ZKHudPresenter.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/URLOpener.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

namespace {

// The English text serves as both lookup key and fallback, so rewording it at a call site also
// changes the key.
std::string localized(const char* text)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

// The HUDs follow only the window root's presented chain to its end, so they appear
// over a presented screen but at the level of the root otherwise.
std::shared_ptr<tov::View> hudHostView()
{
    auto controller = ZKWindowRoot::rootViewController();
    if (!controller)
        return nullptr;
    // If the root presents A and A presents B, the loop stops at B, whose view takes the HUD.
    while (auto presented = controller->presentedViewController())
        controller = presented;
    return controller->view();
}

// The app frame's HUD text colour.
const tov::Color kHUDContentColor = tov::Color::black();

}

void ZKHudPresenter::showTipViewWithMessage(const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKHudPresenter::showTipViewWithMessage");
    auto host = hudHostView();
    if (!host)
        return;
    auto hud = tov::ProgressHUD::showHUDAddedTo(host, true);
    hud->setMode(tov::ProgressHUDMode::Text);
    // Scripts wait for tips by this name whatever the language says in them.
    hud->accessibilityIdentifier = "TipHUD";
    hud->detailsLabel()->setText(message);
    // Zero sets no limit on lines, so a long message wraps instead of being cut off.
    hud->detailsLabel()->setNumberOfLines(0);
    hud->setContentColor(kHUDContentColor);
    hud->removeFromSuperViewOnHide = true;
    // This only schedules the hiding; the call returns while the tip is still on screen.
    hud->hideAnimatedAfterDelay(true, kTipDuration);
}

void ZKHudPresenter::showWaitingViewWithMessage(const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKHudPresenter::showWaitingViewWithMessage");
    // The old HUD may sit on another screen's view, so it is hidden through its own reference and
    // not looked up in the new host.
    if (auto previous = m_waitingView.lock()) {
        previous->removeFromSuperViewOnHide = true;
        previous->hideAnimated(false);
    }
    // Cleared before the host check, so when there is no host waitingView() gives null and not the
    // HUD just hidden.
    m_waitingView.reset();
    auto host = hudHostView();
    if (!host)
        return;
    auto hud = tov::ProgressHUD::showHUDAddedTo(host, true);
    hud->setMode(tov::ProgressHUDMode::Indeterminate);
    hud->label()->setText(message);
    hud->setContentColor(kHUDContentColor);
    hud->removeFromSuperViewOnHide = true;
    // Only a weak reference is kept, so this class does not keep the HUD alive once its view has
    // let it go.
    m_waitingView = hud;
}

void ZKHudPresenter::dismissWaitingView()
{
    TOV_ASSERT_MAIN_THREAD("ZKHudPresenter::dismissWaitingView");
    // Calling this with no waiting HUD does nothing, so callers need not pair it strictly with a
    // show. The hidden HUD also leaves its host, as removeFromSuperViewOnHide was set when it was
    // shown.
    if (auto hud = m_waitingView.lock())
        hud->hideAnimated(false);
    m_waitingView.reset();
}

void ZKHudPresenter::showAlertViewWithTitleSessage(const std::shared_ptr<tov::ViewController>& presenter, const std::string& title,
    const std::string& message)
{
    if (!presenter)
        return;
    auto alert = tov::AlertController::create(title, message, tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}

void ZKHudPresenter::showTurnOnWirelessDataSettingsAlertView(const std::shared_ptr<tov::ViewController>& presenter)
{
    if (!presenter)
        return;
    auto alert = tov::AlertController::create("", localized("Turn on wireless data in settings"), tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(localized("Set up"), tov::AlertActionStyle::Default, [](tov::AlertAction&) {
        // The app's page in the system settings.
        tov::URLOpener::shared()->openURL(tov::URLOpener::kOpenSettingsURLString, nullptr);
    }));
    // The key "cancel" differs from its fallback "Cancel", so localized(), which uses one text for
    // both, does not fit here.
    alert->addAction(tov::AlertAction::create(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"),
        tov::AlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}

void ZKHudPresenter::showBrimvaleRateForUserFunctionViewWithMsg(const std::shared_ptr<tov::ViewController>& presenter,
    const std::string& message, std::function<void()> rate)
{
    if (!presenter)
        return;
    auto alert = tov::AlertController::create("", message, tov::AlertControllerStyle::Alert);
    // The callback moves into the action and outlives this call; it runs only when the button is
    // tapped. An empty std::function would throw if called, hence the check.
    alert->addAction(tov::AlertAction::create(localized("Rate Us"), tov::AlertActionStyle::Default, [rate = std::move(rate)](tov::AlertAction&) {
        if (rate)
            rate();
    }));
    alert->addAction(tov::AlertAction::create(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"),
        tov::AlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}
