// The settings hub's toolbox for code without a screen at hand: tip and waiting HUDs
// and alerts (through ZKHudPresenter), the top-most screens, the window, scene and orientation, the rating facade
// and store links. Every call is a main-thread call unless its comment says otherwise.

#include "frame/ZKSettingsConfig.h"

#include "frame/ZKObjectDispatch.h"
#include "frame/ZKWindowRoot.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerHierarchy.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/ServiceClock.h"
#include "platform/services/URLOpener.h"
#include "platform/services/UpdateChecker.h"
#include "platform/services/VersionNumber.h"

#include <charconv>
#include <cmath>

namespace {

// Fetches the shared component at each use, so the hub keeps no copy of its state.
std::shared_ptr<tov::RatingComponent> rating()
{
    return tov::RatingComponent::shared();
}

}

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

void ZKSettingsConfig::dismissWaitingView()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::dismissWaitingView");
    m_hud.dismissWaitingView();
}

// The empty title stands for "no title"; the main-thread check happens in the method it calls.
void ZKSettingsConfig::showAlertViewWithMessage(const std::string& message)
{
    showAlertViewWithTitleSessage("", message);
}

void ZKSettingsConfig::showAlertViewWithTitleSessage(const std::string& title, const std::string& message)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::showAlertViewWithTitleSessage");
    // The screen is looked up at the moment of the call, so the alert lands on whatever is on top
    // then.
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
    // The alert's button may be tapped much later. With a weak pointer the alert does not keep the
    // hub alive, and the tap does nothing once the hub is gone.
    std::weak_ptr<ZKSettingsConfig> weak = weak_from_this();
    m_hud.showBrimvaleRateForUserFunctionViewWithMsg(topMostController(), message, [weak] {
        if (auto hub = weak.lock())
            hub->openBrimvaleRatingsPageInAppStore();
    });
}

// Alerts and share sheets are short-lived, so they do not count as screens to build on. Null is
// refused too, which lets callers pass the result of presentedViewController() unchecked.
bool ZKSettingsConfig::isValidPresentedViewController(const std::shared_ptr<tov::ViewController>& controller)
{
    return controller && !controller->isAlertController() && !controller->isActivityViewController();
}

std::shared_ptr<tov::ViewController> ZKSettingsConfig::topMostController() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::topMostController");
    return tov::ViewControllerHierarchy::topMostContainersFirst(ZKWindowRoot::rootViewController(), isValidPresentedViewController);
}

// Follows only the chain of presentations and does not look inside containers. With a page on the
// root and an alert on that page, the page is returned. Null only when there is no root.
std::shared_ptr<tov::ViewController> ZKSettingsConfig::topMostFullScreenViewController() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::topMostFullScreenViewController");
    auto current = ZKWindowRoot::rootViewController();
    while (current) {
        auto presented = current->presentedViewController();
        if (!isValidPresentedViewController(presented))
            break;
        current = presented;
    }
    return current;
}

// May be called from other threads: the work is run on the main thread and waited for, which is
// why the closure can fill a local by reference. The unsafe_ variant must already be on the main
// thread.
std::shared_ptr<tov::Window> ZKSettingsConfig::currentWindow() const
{
    std::shared_ptr<tov::Window> window;
    ZKObjectDispatch::dispatch_main_sync_safe([&] { window = unsafe_currentWindow(); });
    return window;
}

// A connected scene decides alone, and its key window is returned as it is. The application's own
// window list is used only when no scene is connected.
std::shared_ptr<tov::Window> ZKSettingsConfig::unsafe_currentWindow() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::unsafe_currentWindow");
    if (auto scene = unsafe_currentWindowScene())
        return scene->keyWindow();
    auto windows = tov::Application::shared().windows();
    return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<tov::WindowScene> ZKSettingsConfig::currentWindowScene() const
{
    std::shared_ptr<tov::WindowScene> scene;
    ZKObjectDispatch::dispatch_main_sync_safe([&] { scene = unsafe_currentWindowScene(); });
    return scene;
}

// Prefers the first scene that is active in the foreground. With a background scene first and an
// active one second, the second is returned; with none active it is the first connected one, or
// null without scenes.
std::shared_ptr<tov::WindowScene> ZKSettingsConfig::unsafe_currentWindowScene() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::unsafe_currentWindowScene");
    const auto& scenes = tov::Application::shared().connectedScenes();
    for (const auto& scene : scenes) {
        if (scene->activationState() == tov::SceneActivationState::ForegroundActive)
            return scene;
    }
    return scenes.empty() ? nullptr : scenes.front();
}

int64_t ZKSettingsConfig::currentStatusBarOrientation() const
{
    int64_t orientation = 0;
    ZKObjectDispatch::dispatch_main_sync_safe([&] { orientation = unsafe_currentStatusBarOrientation(); });
    return orientation;
}

// The scene's orientation goes before the application's status bar value, which serves only while
// no scene is connected. Both are returned as the enumeration's plain number.
int64_t ZKSettingsConfig::unsafe_currentStatusBarOrientation() const
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::unsafe_currentStatusBarOrientation");
    if (auto scene = unsafe_currentWindowScene())
        return static_cast<int64_t>(scene->interfaceOrientation());
    return static_cast<int64_t>(tov::Application::shared().statusBarOrientation);
}

// Hands the hub's settings to the rating component. The values are copied, so a later change of
// eventsCountForPromptRate or liteVersionAppId needs another call to take effect.
void ZKSettingsConfig::initInfoForRate()
{
    auto component = rating();
    // An empty id leaves the component's own id untouched. Otherwise "123abc" gives 123, and text
    // without leading digits, or a number too large for 64 bits, gives 0.
    if (!liteVersionAppId.empty()) {
        uint64_t identifier = 0;
        const char* end = liteVersionAppId.data() + liteVersionAppId.size();
        // The integer value of the text: its leading digits, 0 when there are none.
        std::from_chars(liteVersionAppId.data(), end, identifier);
        component->appStoreID = identifier;
    }
    // shared_from_this() needs a hub that is already owned by a shared pointer, so this cannot run
    // from the constructor.
    component->setDelegate(std::static_pointer_cast<tov::RatingComponentDelegate>(shared_from_this()));
    component->eventsUntilPrompt = eventsCountForPromptRate;
    component->remindPeriod = 1;
    component->daysUntilPrompt = 0;
    component->usesUntilPrompt = 1;
    component->promptAtLaunch = false;
    component->onlyPromptIfLatestVersion = false;
    component->remindButtonLabel = "";
    component->promptForNewVersionIfUserRated = true;
}

void ZKSettingsConfig::increaseRatingEvent(bool deferPrompt)
{
    rating()->logEvent(deferPrompt);
}

void ZKSettingsConfig::clearRatingEvent()
{
    rating()->setEventCount(0);
}

bool ZKSettingsConfig::shouldPromptForRatingIgnoreEvent() const
{
    return rating()->shouldPromptForRating(true);
}

void ZKSettingsConfig::setRatedStateForThisVersion(bool rated)
{
    rating()->setRatedThisVersion(rated);
}

// Opening the page already counts as having rated this version, since the app does not learn what
// the user does there.
void ZKSettingsConfig::openBrimvaleRatingsPageInAppStore()
{
    rating()->openRatingsPageInAppStore();
    setRatedStateForThisVersion(true);
}

bool ZKSettingsConfig::isThisBrimvaleVersionRated() const
{
    return rating()->ratedThisVersion();
}

bool ZKSettingsConfig::isBrimvaleAnyVersionRated() const
{
    return rating()->ratedAnyVersion();
}

// The first use is recognised by the missing date: as soon as the component has stored one, this
// turns false.
bool ZKSettingsConfig::isFirstUseApp() const
{
    return !rating()->firstUsed().has_value();
}

uint64_t ZKSettingsConfig::appShiyKaiqiDeCishu() const
{
    return rating()->usesCount();
}

// Counts full days since the first use, not calendar dates: 36 hours give 1. Without a first date
// it is 0.
uint64_t ZKSettingsConfig::appShiyKaiqiDeTianShu() const
{
    auto firstUsed = rating()->firstUsed();
    if (!firstUsed)
        return 0;
    const double days = std::trunc((tov::ServiceClock::now() - *firstUsed) / tov::ServiceClock::kSecondsPerDay);
    // A clock that was set back makes the difference negative; that must become 0 before the cast,
    // as a negative value does not fit the unsigned result.
    return days > 0 ? static_cast<uint64_t>(days) : 0;
}

void ZKSettingsConfig::promptForRating()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::promptForRating");
    rating()->promptForRating();
}

void ZKSettingsConfig::promptIfAllCriteriaMet()
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::promptIfAllCriteriaMet");
    rating()->promptIfAllCriteriaMet();
}

// The id as decimal text, so an id of 0 gives "0" and not an empty string.
std::string ZKSettingsConfig::currentAppID() const
{
    return std::to_string(rating()->appStoreID);
}

std::string ZKSettingsConfig::appStoreTrackName() const
{
    return rating()->appStoreTrackName();
}

std::string ZKSettingsConfig::applicationName() const
{
    return rating()->applicationName;
}

void ZKSettingsConfig::ratingUserDidDeclineToRateApp()
{
    // The prompt may come back after new events.
    auto component = rating();
    // Counting starts again from zero, and the refusal is taken back for this version.
    component->setEventCount(0);
    component->setDeclinedThisVersion(false);
}

void ZKSettingsConfig::ratingDidDetectAppUpdate()
{
    setUpgradeFromOldVersion(true);
}

// Resets both counters that grow while the app is used: the rating events and the screen
// appearances that lead to a full-screen ad.
void ZKSettingsConfig::clearRecordingCounts()
{
    rating()->setEventCount(0);
    clearViewAppearCountForShowFullscreenAd();
}

// Tells whether the running version has reached the store. Only a yes is saved, and it then
// answers all later calls at once; a no is worked out again each time, because the store may catch
// up.
bool ZKSettingsConfig::isDangQianBanBenShiFouZaiXian()
{
    auto defaults = tov::UserDefaults::standard();
    if (defaults->boolForKey(kVersionOnlineKey))
        return true;
    // The rating component's latest store version comes from the same device setting.
    const std::string latest = tov::DeviceSettings::current()->string(tov::UpdateChecker::kLatestVersionKey);
    const std::string running = rating()->applicationVersion;
    // A running version newer than the store's is not out yet: 2.1 against 2.0 gives false, 2.0
    // against 2.0 gives true. An unknown store version counts as not out.
    if (latest.empty() || tov::VersionNumber::compare(running, latest) > 0)
        return false;
    defaults->setBool(kVersionOnlineKey, true);
    // A failed save is only logged. The answer stays true for this call, since it rests on the
    // comparison above.
    if (auto saved = defaults->synchronize(); saved.isError())
        tov::logLine("The settings hub could not save the store state: " + saved.error().toString());
    return true;
}

void ZKSettingsConfig::openAppStorePageForAppId(const std::string& identifier)
{
    TOV_ASSERT_MAIN_THREAD("ZKSettingsConfig::openAppStorePageForAppId");
    // Without an id there is no page to build a link for, so the call ends quietly.
    if (identifier.empty())
        return;
    tov::URLOpener::shared()->openURL(tov::URLOpener::storeURL(identifier, tov::StorePageKind::Product), nullptr);
}
