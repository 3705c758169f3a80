#pragma once

// The app-wide configuration and service hub, the face code expects: the app's
// identity values (ZKAppIdentity) and every advertising identifier, flag, interval and
// hook (ZKAdsConfiguration) read as the hub's own properties; the start-up chain run
// on each activation (reachability, consent, tracking permission, ad start, update
// check; its one-time gates are a ZKStartupChain). The work behind the rest is done
// by collaborators the hub forwards to: the current ad strategy and what the ad
// layer's notifications ask of it (ZKAdsFacade), the persistent flags and counters
// (ZKHubDefaults), HUDs and alerts (ZKHudPresenter), the top-most screens, window and
// orientation (ZKTopMostScreens) and the rating component (ZKRatingFacade).
// One instance for the process (shareInstance, made once and thread-safely); every
// property and method belongs to the main thread unless its comment says otherwise.

#include "ads/ZKAdsEnvironment.h"
#include "frame/base/ZKAdsConfiguration.h"
#include "frame/hub/ZKAppIdentity.h"
#include "frame/hub/ZKHubDefaults.h"
#include "frame/hub/ZKHudPresenter.h"
#include "frame/hub/ZKStartupChain.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/RatingComponentDelegate.h"
#include "platform/ui/Application.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class ProgressHUD;
class Reachability;
class ViewController;
class Window;
class WindowScene;
}

class ZKAdsFacade;
class ZKAdsStrategyController;

class ZKSettingsConfig : public std::enable_shared_from_this<ZKSettingsConfig>,
                         public tov::RatingComponentDelegate,
                         public ZKAppIdentity,
                         public ZKAdsConfiguration,
                         public ZKAdsEnvironment {
public:
    // User-defaults keys of the hub's persistent values.
    static constexpr const char* kViewAppearForFullAdsKey = ZKHubDefaults::kViewAppearForFullAdsKey;
    static constexpr const char* kCanRequestAdsByNetworkKey = ZKHubDefaults::kCanRequestAdsByNetworkKey;
    static constexpr const char* kVersionOnlineKey = ZKHubDefaults::kVersionOnlineKey;
    static constexpr const char* kUpgradedFromOldVersionKey = ZKHubDefaults::kUpgradedFromOldVersionKey;
    static constexpr const char* kVersionUserLongTimeKey = ZKHubDefaults::kVersionUserLongTimeKey;
    // Notifications the hub posts (object nil).
    static constexpr const char* kUpgradeFromOldVersionStateChangedNotification = ZKHubDefaults::kUpgradeFromOldVersionStateChangedNotification;
    static constexpr const char* kVersionUserLongTimeDidChangeNotification = ZKHubDefaults::kVersionUserLongTimeDidChangeNotification;
    static constexpr const char* kNetworkStateChangedNotification = "KeyNotificaitonNetworkStateChanged";
    static constexpr const char* kApplicationDidTimeoutNotification = "kApplicationDidTimeoutNotification";
    // The platform's application notifications the hub observes.
    static constexpr const char* kApplicationDidBecomeActiveNotification = tov::kApplicationDidBecomeActiveNotification;
    static constexpr const char* kApplicationDidEnterBackgroundNotification = tov::kApplicationDidEnterBackgroundNotification;
    static constexpr const char* kStatusBarOrientationDidChangeNotification = tov::kApplicationDidChangeStatusBarOrientationNotification;
    // The analytics event of a return from the background.
    static constexpr const char* kLaunchFromBackgroundEvent = "AppLaunchFromBackground";

    static std::shared_ptr<ZKSettingsConfig> shareInstance();
    // Forgets the shared hub so that the next shareInstance() makes a fresh one, as a
    // new process would (tests).
    static void resetShareInstance();
    // A hub with the defaults, registered for its notifications and installed as the
    // ad layer's environment (shareInstance uses it).
    static std::shared_ptr<ZKSettingsConfig> create();
    ~ZKSettingsConfig() override;

    // Network state, kept by the reachability observer.
    bool internetConnected { false };
    int64_t currentNetworkStatus { 0 };
    bool hasAppEnterBackground { false };

    // The current ad strategy, made for strategyType on first use.
    std::shared_ptr<ZKAdsStrategyController> adsStrategyController();
    void setAdsStrategyController(std::shared_ptr<ZKAdsStrategyController> controller);

    // "yyyy-MM-dd" in local time; a text that does not parse leaves the date unchanged.
    void setDisplayMoreAdvertisementBeginDate(const std::string& date);
    // Seconds since the Unix epoch.
    double showMoreAdDate() const { return m_showMoreAdDate; }
    bool isDateAfterShowMoreBrimvaleFunc() const;

    void setUpgradeFromOldVersion(bool upgraded);
    bool isUpgradeFromOldVersion() const;
    void setVersionUserLongTime(bool longTime);
    bool isVersionUserLongTime() const;
    // Sticky: true once this version was found live in the store (not newer than the
    // latest store version the rating component knows).
    bool isDangQianBanBenShiFouZaiXian();
    bool canRequestAdsForColdStartOpenAd() const;
    // Whether the first preferred language is a Chinese one.
    bool isZaiTianChaoDaluShiyChaoz() const;
    // True with probability numerator / denominator (a denominator below 2 counts as 1).
    bool getBrimvaleProbabilityRatioForFenZiFromFenMu(int64_t numerator, int64_t denominator) const;
    void testEnableCrashReporting() { }

    // Ads facade: each forwards to the current strategy. A null screen means the
    // top-most one.
    void showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController);
    bool showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>& viewController);
    bool showSuitableTimeIntervalInterstitialAdInTopMostViewController();
    bool tryToPresentAppOpenAd();
    int64_t interstitialPresentShowCount();
    int64_t interstitialPresentClickCount();
    int64_t rewardVideoPresentShowCount();

    // Start-up chain (each step once per process; see the activation notes in the .cpp).
    // Called by the application delegate on every activation.
    void checkPrivacyPermissionsAndLoadAdvertiseIfReady();
    void observeInternetReachability();
    void reachabilityChanged(const tov::Notification& notification);
    void gatherConsentFromAndLoadAdvertisement();
    // False in the region "cn", where no consent form is asked for.
    bool shouldShowGDPRCompressVideoConsentFrom() const;
    void initSDKAndPreloadFullscreenAdsAndCheckUpdateVersionShowATTRequestView(bool showTrackingRequest);
    // Calls completion (may be empty) with whether tracking was authorised, on main.
    void requestAppTrackingAccessWithCompletion(std::function<void(bool authorized)> completion);
    bool shouldRequestAppTrackingAccess() const;
    void checkAndPromptUpdateVersion();
    bool canRequestAdsAccordingUMPAndATTConsentInfo() const;
    // The reachability monitor, made by the first activation.
    std::shared_ptr<tov::Reachability> internetReachability;

    // Launch: starts the analytics client and configures the update-check prompt.
    void configBrimvaleAnalyticsWhenAppDidLaunched();
    void initPromptUpdateVersion();
    void logEventWithNameParameters(const std::string& name, const tov::Value::Dictionary& parameters = {});

    // Return from the background.
    void onAppDidBecomeActiveNotification(const tov::Notification& notification);
    void onAppDidEnterBackgroundNotificatioin(const tov::Notification& notification);
    bool showAppOpenAdIfNeeded();
    bool showInterstitialAdIfNeeded();

    // Counters.
    void decreaseViewAppearCountForShowFullscreenAd();
    void clearViewAppearCountForShowFullscreenAd();
    // The rating component's event count and the appearance count, both 0.
    void clearRecordingCounts();

    // Rating facade over the rating component.
    // Configures the component: store identifier, this hub as delegate, events until
    // the prompt, one day's reminder, no days and one use needed, no prompt at launch,
    // prompts also for a version that is not the latest, no remind button, and again
    // for a new version after a rating.
    void initInfoForRate();
    void increaseRatingEvent(bool deferPrompt);
    void clearRatingEvent();
    bool shouldPromptForRatingIgnoreEvent() const;
    void setRatedStateForThisVersion(bool rated);
    void openBrimvaleRatingsPageInAppStore();
    bool isThisBrimvaleVersionRated() const;
    bool isBrimvaleAnyVersionRated() const;
    bool isFirstUseApp() const;
    uint64_t appShiyKaiqiDeCishu() const;
    // Whole days since the first use, truncated (0 without one).
    uint64_t appShiyKaiqiDeTianShu() const;
    void promptForRating();
    void promptIfAllCriteriaMet();
    std::string currentAppID() const;
    std::string appStoreTrackName() const;
    std::string applicationName() const;
    // Rating component delegate.
    void ratingUserDidDeclineToRateApp() override;
    void ratingDidDetectAppUpdate() override;

    // HUDs and alerts (main thread), through ZKHudPresenter. The tip and waiting HUDs
    // go on the view of the last controller of the window root's presented chain;
    // alerts are presented by topMostController. Without a screen to show on nothing
    // appears.
    // How long a tip HUD stays.
    static constexpr double kTipDuration = ZKHudPresenter::kTipDuration;
    // Text-only, black text, hidden animated after 2.5 s and then removed.
    void showTipViewWithMessage(const std::string& message);
    // Hides the earlier waiting HUD at once, then shows a spinner with the text.
    void showWaitingViewWithMessage(const std::string& message);
    void dismissWaitingView();
    std::shared_ptr<tov::ProgressHUD> waitingView() const { return m_hud.waitingView(); }
    void showAlertViewWithMessage(const std::string& message);
    void showAlertViewWithTitleSessage(const std::string& title, const std::string& message);
    void showTurnOnWirelessDataSettingsAlertView();
    void showBrimvaleRateForUserFunctionViewWithMsg(const std::string& message);

    // Top-most screens. From the window root: a navigation controller's top, a tab
    // bar's selected screen, else a presented screen that is neither an alert nor a
    // share sheet, until none applies.
    std::shared_ptr<tov::ViewController> topMostController() const override;
    // False for null, alerts and share sheets.
    static bool isValidPresentedViewController(const std::shared_ptr<tov::ViewController>& controller);
    // The window root, or the last valid screen of the chain presented from it.
    std::shared_ptr<tov::ViewController> topMostFullScreenViewController() const override;

    // Window, scene and orientation. The plain forms may be called from any thread:
    // off the main thread they wait for it synchronously (never while main waits for
    // the caller).
    std::shared_ptr<tov::Window> currentWindow() const;
    std::shared_ptr<tov::Window> unsafe_currentWindow() const;
    std::shared_ptr<tov::WindowScene> currentWindowScene() const;
    std::shared_ptr<tov::WindowScene> unsafe_currentWindowScene() const;
    // The platform's orientation number (3 and 4 are landscape).
    int64_t currentStatusBarOrientation() const override;
    int64_t unsafe_currentStatusBarOrientation() const;

    // Opens the store page of the app with that identifier; nothing for an empty one.
    void openAppStorePageForAppId(const std::string& identifier);

    // Notification handlers of the ad layer.
    void onInterstitialWillDismissNotification(const tov::Notification& notification);
    void onInterstitialDidDismissNotification(const tov::Notification& notification);
    void onAppOpenAdsDidDismissNotification(const tov::Notification& notification);
    void onAdmobRewardVideoDidOpen(const tov::Notification& notification);
    void onAdmobRewardedInterstitialVideoDidOpen(const tov::Notification& notification);
    void onAdvertisingModuleErrorDetected(const tov::Notification& notification);
    void onApplicationDidTimeout(const tov::Notification& notification);
    void onStatusBarOrientationChanged(const tov::Notification& notification);
    // Switches to the type ZKAdsStrategyContext suggests after repeated failures; the
    // dropped strategy's retry timers are stopped first, so it loads nothing more.
    void redefineAdvertisingStrategy();

    // What the ad layer reads (ZKAdsEnvironment).
    ZKAdsConfiguration& adsConfiguration() override { return *this; }
    bool isInternetConnected() const override { return internetConnected; }

private:
    ZKSettingsConfig() = default;
    void registerNotifications();
    void continueAdStart();

    // Main thread only.
    std::shared_ptr<ZKAdsFacade> m_ads;
    ZKHudPresenter m_hud;
    double m_showMoreAdDate { 0 };
    // One-time gates of the start-up chain, for the life of the hub (the process).
    ZKStartupChain m_startupChain;
};
