/*
 * Builds the process-wide hub and wires it to the ad layer. Creation goes through create(), which
 * makes the ads facade, subscribes to notifications and then installs the hub as the ad
 * environment; shareInstance() keeps the result behind a mutex. Ad requests are forwarded to
 * whichever strategy the facade currently holds, while persistent flags and counters go to
 * ZKHubDefaults. Incoming notifications either lower the appearance counter or are passed to the
 * facade. The begin date for more ads is the one value computed and kept here.
 */
#include "frame/hub/ZKSettingsConfig.h"

#include "ads/ZKAdsNotificationNames.h"
#include "ads/ZKAdsStrategyController.h"
#include "frame/base/ZKObjectDispatch.h"
#include "frame/hub/ZKAdsFacade.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Reachability.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

namespace {

// Guards s_shared. It is not recursive, so nothing that create() runs may call shareInstance() or
// resetShareInstance() on the same thread.
std::mutex s_sharedMutex;
std::shared_ptr<ZKSettingsConfig> s_shared;

}

std::shared_ptr<ZKSettingsConfig> ZKSettingsConfig::shareInstance()
{
    std::lock_guard lock(s_sharedMutex);
    // Checked under the lock, so two threads arriving together cannot each create a hub and
    // register two sets of observers.
    if (!s_shared)
        s_shared = create();
    return s_shared;
}

void ZKSettingsConfig::resetShareInstance()
{
    // Declared before the lock so that it is destroyed after the lock is released. If this was the
    // last reference, the hub's destructor then runs with the mutex already free.
    std::shared_ptr<ZKSettingsConfig> dropped;
    std::lock_guard lock(s_sharedMutex);
    dropped = std::move(s_shared);
}

std::shared_ptr<ZKSettingsConfig> ZKSettingsConfig::create()
{
    // The constructor is private, so std::make_shared cannot be used. The shared_ptr must exist
    // before registerNotifications(), which calls shared_from_this().
    std::shared_ptr<ZKSettingsConfig> hub(new ZKSettingsConfig());
    // Made before the observers are registered, because several handlers use m_ads without a null
    // check.
    hub->m_ads = ZKAdsFacade::create(*hub);
    hub->registerNotifications();
    ZKAdsEnvironment::setCurrent(hub);
    return hub;
}

ZKSettingsConfig::~ZKSettingsConfig()
{
    // The registered blocks hold a plain pointer to this hub, so they must be gone before it is.
    tov::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<ZKAdsStrategyController> ZKSettingsConfig::adsStrategyController()
{
    // Callers ask again on every call instead of keeping the pointer, so a strategy that has been
    // replaced takes effect with the next request.
    return m_ads->strategyController();
}

void ZKSettingsConfig::setAdsStrategyController(std::shared_ptr<ZKAdsStrategyController> controller)
{
    m_ads->setStrategyController(std::move(controller));
}

void ZKSettingsConfig::setDisplayMoreAdvertisementBeginDate(const std::string& date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    char rest = 0;
    // The trailing %c catches extra text: "2024-05-01" yields 3 fields and passes, while
    // "2024-05-01x" yields 4 and is rejected. Single-digit months and days are accepted too.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 || month > 12 || day < 1
        || day > 31)
        return;
    std::tm local {};
    // std::tm counts years from 1900 and months from 0, so 2024-05-01 becomes 124, 4 and 1. Hours
    // stay 0, which makes the date local midnight.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    // A day beyond the month's end passes the range check and is normalised here: 2023-02-30
    // becomes 2 March.
    const std::time_t time = std::mktime(&local);
    if (time != static_cast<std::time_t>(-1))
        m_showMoreAdDate = static_cast<double>(time);
}

bool ZKSettingsConfig::isDateAfterShowMoreBrimvaleFunc() const
{
    const auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The date starts at 0, so this is true until a later one is set.
    return now > m_showMoreAdDate;
}

void ZKSettingsConfig::setUpgradeFromOldVersion(bool upgraded)
{
    ZKHubDefaults::setUpgradeFromOldVersion(upgraded);
}

bool ZKSettingsConfig::isUpgradeFromOldVersion() const
{
    return ZKHubDefaults::isUpgradeFromOldVersion();
}

void ZKSettingsConfig::setVersionUserLongTime(bool longTime)
{
    ZKHubDefaults::setVersionUserLongTime(longTime);
}

bool ZKSettingsConfig::isVersionUserLongTime() const
{
    return ZKHubDefaults::isVersionUserLongTime();
}

bool ZKSettingsConfig::canRequestAdsForColdStartOpenAd() const
{
    return ZKHubDefaults::canRequestAdsForColdStartOpenAd();
}

bool ZKSettingsConfig::isZaiTianChaoDaluShiyChaoz() const
{
    auto languages = tov::Locale::preferredLanguages();
    // "zh" covers "zh-Hans" and "zh-Hant" as well.
    return !languages.empty() && languages.front().find("zh") != std::string::npos;
}

bool ZKSettingsConfig::getBrimvaleProbabilityRatioForFenZiFromFenMu(int64_t numerator, int64_t denominator) const
{
    // One generator per thread, seeded on that thread's first call, so draws need no lock.
    static thread_local std::mt19937 generator { std::random_device {}() };
    const uint32_t modulus = denominator < 2 ? 1u : static_cast<uint32_t>(denominator);
    const uint32_t draw = static_cast<uint32_t>(generator()) % modulus;
    // The draw lies between 0 and modulus - 1. With 3 and 10, the draws 0, 1 and 2 out of 0 to 9
    // give true. With a denominator below 2 the draw is 0, so any numerator of 1 or more always
    // succeeds.
    return static_cast<int32_t>(draw) < numerator;
}

// Ads facade.

void ZKSettingsConfig::showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController)
{
    adsStrategyController()->showBrimvaleInterstitialAdInViewController(viewController);
}

bool ZKSettingsConfig::showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>& viewController)
{
    return adsStrategyController()->showInterstitialAdAfterTimeLengthInViewController(viewController);
}

bool ZKSettingsConfig::tryToPresentAppOpenAd()
{
    return adsStrategyController()->tryToPresentAppOpenAd();
}

int64_t ZKSettingsConfig::interstitialPresentShowCount()
{
    return adsStrategyController()->interstitialPresentShowCount();
}

int64_t ZKSettingsConfig::interstitialPresentClickCount()
{
    return adsStrategyController()->interstitialPresentClickCount();
}

int64_t ZKSettingsConfig::rewardVideoPresentShowCount()
{
    return adsStrategyController()->rewardVideoPresentShowCount();
}

// Counters.

void ZKSettingsConfig::decreaseViewAppearCountForShowFullscreenAd()
{
    ZKHubDefaults::decreaseViewAppearCountForShowFullscreenAd();
}

void ZKSettingsConfig::clearViewAppearCountForShowFullscreenAd()
{
    ZKHubDefaults::clearViewAppearCountForShowFullscreenAd();
}

// Ad-layer notifications.

void ZKSettingsConfig::registerNotifications()
{
    auto center = tov::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    auto observe = [&](const char* name, void (ZKSettingsConfig::*handler)(const tov::Notification&)) {
        // The block captures a plain pointer, since a shared one would make the notification
        // center keep the hub alive and its destructor would never unregister it.
        center->addObserver(self, name, nullptr, [hub = self.get(), handler](const tov::Notification& notification) {
            (hub->*handler)(notification);
        });
    };
    observe(kApplicationDidBecomeActiveNotification, &ZKSettingsConfig::onAppDidBecomeActiveNotification);
    observe(ZKAdsNotificationNames::kGoogleInterstitialWillDismiss, &ZKSettingsConfig::onInterstitialWillDismissNotification);
    observe(ZKAdsNotificationNames::kInterstitialDidDismiss, &ZKSettingsConfig::onInterstitialDidDismissNotification);
    observe(ZKAdsNotificationNames::kAppOpenAdsDidDismiss, &ZKSettingsConfig::onAppOpenAdsDidDismissNotification);
    observe(kApplicationDidEnterBackgroundNotification, &ZKSettingsConfig::onAppDidEnterBackgroundNotificatioin);
    // Registered without a sender; the handler itself ignores monitors other than the hub's own.
    observe(tov::Reachability::kReachabilityChangedNotification, &ZKSettingsConfig::reachabilityChanged);
    observe(ZKAdsNotificationNames::kRewardVideoDidOpen, &ZKSettingsConfig::onAdmobRewardVideoDidOpen);
    observe(ZKAdsNotificationNames::kRewardedInterstitialVideoDidOpen, &ZKSettingsConfig::onAdmobRewardedInterstitialVideoDidOpen);
    observe(ZKAdsNotificationNames::kAdvertisingModuleErrorDetected, &ZKSettingsConfig::onAdvertisingModuleErrorDetected);
    observe(kApplicationDidTimeoutNotification, &ZKSettingsConfig::onApplicationDidTimeout);
    observe(kStatusBarOrientationDidChangeNotification, &ZKSettingsConfig::onStatusBarOrientationChanged);
}

void ZKSettingsConfig::onInterstitialWillDismissNotification(const tov::Notification&)
{
    // The counter drops as the interstitial is about to close, whereas rewarded videos lower it
    // when they open. The facade hears of the interstitial separately, once it has closed.
    decreaseViewAppearCountForShowFullscreenAd();
}

void ZKSettingsConfig::onInterstitialDidDismissNotification(const tov::Notification&)
{
    m_ads->interstitialDidDismiss();
}

void ZKSettingsConfig::onAppOpenAdsDidDismissNotification(const tov::Notification&)
{
    m_ads->appOpenAdDidDismiss();
}

void ZKSettingsConfig::onAdmobRewardVideoDidOpen(const tov::Notification&)
{
    decreaseViewAppearCountForShowFullscreenAd();
}

void ZKSettingsConfig::onAdmobRewardedInterstitialVideoDidOpen(const tov::Notification&)
{
    decreaseViewAppearCountForShowFullscreenAd();
}

void ZKSettingsConfig::onAdvertisingModuleErrorDetected(const tov::Notification&)
{
    // The ad layer may post from a network callback's thread; the strategy is main-thread state.
    std::weak_ptr<ZKSettingsConfig> weak = weak_from_this();
    ZKObjectDispatch::dispatch_main_sync_safe([weak] {
        if (auto hub = weak.lock())
            hub->redefineAdvertisingStrategy();
    });
}

void ZKSettingsConfig::onApplicationDidTimeout(const tov::Notification&)
{
    m_ads->applicationDidTimeout();
}

bool ZKSettingsConfig::showSuitableTimeIntervalInterstitialAdInTopMostViewController()
{
    return showInterstitialAdAfterTimeLengthInViewController(topMostController());
}

void ZKSettingsConfig::onStatusBarOrientationChanged(const tov::Notification&)
{
    // Read here so that the orientation is current before the strategy reloads for it.
    currentStatusBarOrientation();
    m_ads->statusBarOrientationChanged();
}

void ZKSettingsConfig::redefineAdvertisingStrategy()
{
    m_ads->redefineAdvertisingStrategy();
}
