#pragma once

// The settings hub's HUD and alert helpers: the tip HUD, the one waiting HUD, and the
// alerts the hub shows (a message with OK, the wireless-data prompt, the rating
// invitation). The HUDs go on the view of the last controller of the window root's
// presented chain; the alerts on the screen the caller names. Without a screen to
// show on nothing appears. The hub holds one and forwards its methods to it.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace tov {
class ProgressHUD;
class ViewController;
}

class ZKHudPresenter {
public:
    // How long a tip HUD stays.
    static constexpr double kTipDuration = 2.5;

    // Text-only, black text, hidden animated after kTipDuration and then removed.
    void showTipViewWithMessage(const std::string& message);
    // Hides the earlier waiting HUD at once, then shows a spinner with the text.
    void showWaitingViewWithMessage(const std::string& message);
    void dismissWaitingView();
    std::shared_ptr<tov::ProgressHUD> waitingView() const { return m_waitingView.lock(); }

    // Each presents over presenter, animated; a null presenter shows nothing.
    void showAlertViewWithTitleSessage(const std::shared_ptr<tov::ViewController>& presenter, const std::string& title,
        const std::string& message);
    void showTurnOnWirelessDataSettingsAlertView(const std::shared_ptr<tov::ViewController>& presenter);
    // "Rate Us" runs rate (which may be empty); "Cancel" closes.
    void showBrimvaleRateForUserFunctionViewWithMsg(const std::shared_ptr<tov::ViewController>& presenter,
        const std::string& message, std::function<void()> rate);

private:
    std::weak_ptr<tov::ProgressHUD> m_waitingView;
};
