// The settings hub's toolbox for code without a screen at hand: tip and waiting HUDs
// and alerts (ZKHudPresenter), the top-most screens, window, scene and orientation
// (ZKTopMostScreens), the rating facade (ZKRatingFacade) and store links. Every call
// is a main-thread call unless its comment says otherwise.

#include "frame/hub/ZKSettingsConfig.h"

#include "frame/hub/ZKRatingFacade.h"
#include "frame/hub/ZKTopMostScreens.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/URLOpener.h"
#include "platform/services/UpdateChecker.h"

// Tips and waiting views take no screen argument, unlike the alerts below, which need a screen to
// be presented from. Tip, waiting view and alerts share the one presenter m_hud.
void ZKSettingsConfig::showTipViewWithMessage(const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::showTipViewWithMessage");
    m_hud.showTipViewWithMessage(message);
}

void ZKSettingsConfig::showWaitingViewWithMessage(const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::showWaitingViewWithMessage");
    m_hud.showWaitingViewWithMessage(message);
}

// Must go through the same m_hud that showWaitingViewWithMessage used, since that presenter is the
// one that put the waiting view up.
void ZKSettingsConfig::dismissWaitingView()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::dismissWaitingView");
    m_hud.dismissWaitingView();
}

// Has no check of its own: the titled form it calls makes the main-thread check and looks up the
// screen.
void ZKSettingsConfig::showAlertViewWithMessage(const std::string& message)
{
    showAlertViewWithTitleSessage("", message);
}

void ZKSettingsConfig::showAlertViewWithTitleSessage(const std::string& title, const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::showAlertViewWithTitleSessage");
    // The screen is looked up at the moment of the call and not stored, so the alert is presented
    // from whatever is on top then. The lookup passes over alerts and share sheets.
    m_hud.showAlertViewWithTitleSessage(topMostController(), title, message);
}

void ZKSettingsConfig::showTurnOnWirelessDataSettingsAlertView()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::showTurnOnWirelessDataSettingsAlertView");
    m_hud.showTurnOnWirelessDataSettingsAlertView(topMostController());
}

void ZKSettingsConfig::showBrimvaleRateForUserFunctionViewWithMsg(const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::showBrimvaleRateForUserFunctionViewWithMsg");
    // The callback holds the hub weakly, so an alert still waiting for its answer does not keep
    // the hub alive. If the hub has gone by then, lock() gives null and the store is not opened.
    std::weak_ptr<ZKSettingsConfig> weak = weak_from_this();
    m_hud.showBrimvaleRateForUserFunctionViewWithMsg(topMostController(), message, [weak] {
        if (auto hub = weak.lock())
            hub->openBrimvaleRatingsPageInAppStore();
    });
}

// A plain test on the controller passed in, with no lookup of the current screens. It is also the
// rule by which both top-most walks decide whether to step onto a presented screen.
bool ZKSettingsConfig::isValidPresentedViewController(const std::shared_ptr<tov::ViewController>& controller)
{
    return ZKTopMostScreens::isValidPresentedViewController(controller);
}

std::shared_ptr<tov::ViewController> ZKSettingsConfig::topMostController() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::topMostController");
    return ZKTopMostScreens::topMostController();
}

// Follows presentations only and does not go into containers. With a tab bar at the window root
// and nothing presented, this gives the tab bar itself, where topMostController gives a screen
// inside it.
std::shared_ptr<tov::ViewController> ZKSettingsConfig::topMostFullScreenViewController() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::topMostFullScreenViewController");
    return ZKTopMostScreens::topMostFullScreenViewController();
}

// Carries no main-thread check because the call underneath moves to the main thread and waits for
// the result. A caller that the main thread is itself waiting for would therefore deadlock.
std::shared_ptr<tov::Window> ZKSettingsConfig::currentWindow() const
{
    return ZKTopMostScreens::currentWindow();
}

// Reads the window directly, without the hop to the main thread, so the caller must already be
// there.
std::shared_ptr<tov::Window> ZKSettingsConfig::unsafe_currentWindow() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::unsafe_currentWindow");
    return ZKTopMostScreens::unsafe_currentWindow();
}

// Callable from any thread on the same terms as currentWindow, including the wait for the main
// thread.
std::shared_ptr<tov::WindowScene> ZKSettingsConfig::currentWindowScene() const
{
    return ZKTopMostScreens::currentWindowScene();
}

std::shared_ptr<tov::WindowScene> ZKSettingsConfig::unsafe_currentWindowScene() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::unsafe_currentWindowScene");
    return ZKTopMostScreens::unsafe_currentWindowScene();
}

// Also waits for the main thread when called elsewhere. Code already on it can use the unsafe_
// form below.
int64_t ZKSettingsConfig::currentStatusBarOrientation() const
{
    return ZKTopMostScreens::currentStatusBarOrientation();
}

int64_t ZKSettingsConfig::unsafe_currentStatusBarOrientation() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::unsafe_currentStatusBarOrientation");
    return ZKTopMostScreens::unsafe_currentStatusBarOrientation();
}

void ZKSettingsConfig::initInfoForRate()
{
    // The hub passes itself as the rating delegate, so it must already be owned by a shared_ptr:
    // shared_from_this throws otherwise, which rules out a call from the constructor. The
    // identifier is text whose leading digits count, so "987abc" configures 987, and an empty text
    // leaves the component's identifier as it was.
    ZKRatingFacade::configure(liteVersionAppId, eventsCountForPromptRate, std::static_pointer_cast<tov::RatingComponentDelegate>(shared_from_this()));
}

void ZKSettingsConfig::increaseRatingEvent(bool deferPrompt)
{
    ZKRatingFacade::increaseRatingEvent(deferPrompt);
}

void ZKSettingsConfig::clearRatingEvent()
{
    ZKRatingFacade::clearRatingEvent();
}

bool ZKSettingsConfig::shouldPromptForRatingIgnoreEvent() const
{
    return ZKRatingFacade::shouldPromptForRatingIgnoreEvent();
}

void ZKSettingsConfig::setRatedStateForThisVersion(bool rated)
{
    ZKRatingFacade::setRatedStateForThisVersion(rated);
}

// Also runs from the rating alert's callback above, so it may be reached well after the alert was
// requested.
void ZKSettingsConfig::openBrimvaleRatingsPageInAppStore()
{
    ZKRatingFacade::openRatingsPageInAppStore();
}

bool ZKSettingsConfig::isThisBrimvaleVersionRated() const
{
    return ZKRatingFacade::isThisVersionRated();
}

bool ZKSettingsConfig::isBrimvaleAnyVersionRated() const
{
    return ZKRatingFacade::isAnyVersionRated();
}

// True until the rating component has recorded its first launch, so the answer depends on whether
// it is asked before or after that.
bool ZKSettingsConfig::isFirstUseApp() const
{
    return ZKRatingFacade::isFirstUseApp();
}

// The rating component's use count, which stands at 1 after the first recorded launch.
uint64_t ZKSettingsConfig::appShiyKaiqiDeCishu() const
{
    return ZKRatingFacade::usesCount();
}

// Whole days, rounded down: 47 hours after the first use still give 1.
uint64_t ZKSettingsConfig::appShiyKaiqiDeTianShu() const
{
    return ZKRatingFacade::daysSinceFirstUse();
}

void ZKSettingsConfig::promptForRating()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::promptForRating");
    ZKRatingFacade::promptForRating();
}

void ZKSettingsConfig::promptIfAllCriteriaMet()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::promptIfAllCriteriaMet");
    ZKRatingFacade::promptIfAllCriteriaMet();
}

// The component's numeric identifier as decimal text, so anything after the leading digits of the
// configured text is lost.
std::string ZKSettingsConfig::currentAppID() const
{
    return ZKRatingFacade::currentAppID();
}

std::string ZKSettingsConfig::appStoreTrackName() const
{
    return ZKRatingFacade::appStoreTrackName();
}

std::string ZKSettingsConfig::applicationName() const
{
    return ZKRatingFacade::applicationName();
}

// Clears the event count and also the declined mark, so afterwards this version no longer counts
// as declined.
void ZKSettingsConfig::ratingUserDidDeclineToRateApp()
{
    ZKRatingFacade::userDidDeclineToRateApp();
}

void ZKSettingsConfig::ratingDidDetectAppUpdate()
{
    setUpgradeFromOldVersion(true);
}

// Resets two separate counters together: the rating events and the screen appearances that count
// towards a full-screen ad.
void ZKSettingsConfig::clearRecordingCounts()
{
    ZKRatingFacade::clearRatingEvent();
    clearViewAppearCountForShowFullscreenAd();
}

// Compares the running version with the latest one known from the store: 2.0 against 2.0.1 is
// live, 2.1 against 2.0 is not. A version once found live stays so, even if the latest version is
// later empty.
bool ZKSettingsConfig::isDangQianBanBenShiFouZaiXian()
{
    // The rating component's latest store version comes from the same device setting.
    return ZKHubDefaults::isVersionLiveInStore(
        ZKRatingFacade::applicationVersion(), tov::DeviceSettings::current()->string(tov::UpdateChecker::kLatestVersionKey));
}

void ZKSettingsConfig::openAppStorePageForAppId(const std::string& identifier)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::openAppStorePageForAppId");
    // Without an identifier there is no product page to address, so the call ends quietly.
    if (identifier.empty())
        return;
    tov::URLOpener::shared()->openURL(tov::URLOpener::storeURL(identifier, tov::StorePageKind::Product), nullptr);
}
