#pragma once

// One ad strategy: which network serves the banner, the interstitial and the app-open
// ad, and the rules above the networks: retrying after load errors, the interstitial
// rule and the check that no ad screen is on top. A strategy drives the networks'
// shared controllers (ZKAdvertiseController), never a client library itself. The
// settings hub holds one for full-screen ads and every banner-hosting screen its own
// for its banner. This base serves no network: its operations do nothing and answer
// NO, 0 or a zero size, and a banner fetch never calls back; the single-network and
// rotating strategies override them, and keep the base's retry timers, interstitial
// rule and top-most check. Main thread only. A pending retry timer keeps its strategy
// alive until it fires or is invalidated; load completions hold it weakly.

#include "ads/ZKAdvertiseController.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tov {
class Timer;
class View;
class ViewController;
}

class ZKAdsStrategyController : public std::enable_shared_from_this<ZKAdsStrategyController> {
public:
    // Called with the banner view (or null) on the main thread; may be called again
    // when a banner arrives later from the network.
    using BannerCompletion = std::function<void(std::shared_ptr<tov::View> bannerView)>;
    using LoadCompletion = ZKAdvertiseController::LoadCompletion;

    // How long after a load error the strategy tries again.
    static constexpr double kRetryInterval = 10.0;

    static std::shared_ptr<ZKAdsStrategyController> create();
    virtual ~ZKAdsStrategyController();

    int64_t retryLoadInterstitialCount { 0 };
    int64_t retryLoadAppOpenAdCount { 0 };
    // Installed by a rotating owner on its members: move that owner to its next
    // network of the kind and preload there.
    std::function<void()> switchToNextInterstitialAdTypeAndPreload;
    std::function<void()> switchToNextAppOpenAdTypeAndPreload;
    std::shared_ptr<tov::Timer> interstitialErrorRetryTimer;
    std::shared_ptr<tov::Timer> appOpenAdErrorRetryTimer;

    // Starts the client library of each of the strategy's networks, once per network.
    virtual void initConfigureInfo() { }
    // Preloads an interstitial and an app-open ad on the current networks.
    virtual void preloadFullscreenAds() { }
    // Drops the interstitial retry timer and loads a fresh interstitial.
    virtual void reLoadFullscreenAds() { }
    virtual void preloadInterstitialIfNeeded() { }
    virtual void preloadAppOpenAdIfNeeded() { }
    virtual void requestAppOpenAdIfNeeded() { }

    // Keeps complete as the banner handler and starts loading a banner for the screen.
    virtual void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
        BannerCompletion complete);
    // The same after forgetting the current banner, so that a new one is built.
    virtual void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
        BannerCompletion complete);
    virtual tov::Size estimatedBannerAdViewSize() const { return {}; }
    // Removes the current banner view from its screen and forgets it.
    virtual void removeBannerAdViewTemporaryly() { }

    // Shows the current network's ready interstitial over the screen (null: the
    // top-most one); true only when the network presented it.
    virtual bool showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController);
    // The interstitial rule: nothing held, the hub's interstitial hook saying no or a
    // closed time gate answer NO; otherwise the show's answer. True only when an
    // interstitial was presented.
    virtual bool showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>& viewController);
    virtual bool isTimeIntervalValidateForBrimvaleInterstitialPresent() { return false; }
    virtual bool isTimeIntervalSuitableForOpenAdPresent() { return false; }
    virtual bool interstitialLoadingState() { return false; }
    // True when an app-open ad was shown or a load-and-show was started.
    virtual bool tryToPresentAppOpenAd() { return false; }

    virtual int64_t interstitialPresentShowCount() const { return 0; }
    virtual int64_t interstitialPresentClickCount() const { return 0; }
    virtual int64_t rewardVideoPresentShowCount() const { return 0; }

    // The retry timers: an error schedules one 10 s timer while fewer than two errors
    // are counted; when it fires, the same network loads again below two, else the
    // owner's switch block runs and the count drops by one.
    void initInterstitialErrorRetryTimer();
    void retryLoadInterstitialAds();
    void invalidateInterstitialErrorRetryTimer();
    void initAppOpenAdErrorRetryTimer();
    void retryLoadAppOpenAds();
    void invalidateAppOpenAdErrorRetryTimer();
    // Both timers, and those of the strategies this one delegates to, so that nothing
    // pending keeps a dropped strategy at work.
    virtual void invalidateRetryTimers();

    // Whether an ad network's full-screen screen is on top of the window root's
    // presented and navigation chain.
    bool isTopMostZKAdViewController() const;

protected:
    ZKAdsStrategyController() = default;
    // One ad kind's retry state, so that both kinds share one timer logic.
    struct RetryKind {
        std::shared_ptr<tov::Timer>& timer;
        int64_t& count;
        std::function<void()>& handOver;
        void (ZKAdsStrategyController::*fire)();
        void (ZKAdsStrategyController::*loadAgain)();
    };
    RetryKind interstitialRetry();
    RetryKind appOpenRetry();
    void scheduleRetry(RetryKind kind);
    LoadCompletion loadCompletion(RetryKind (ZKAdsStrategyController::*kind)());
    void retry(RetryKind kind);
    // The completion every load of the kind is given: an error starts the retry timer,
    // a success clears the count. Holds the strategy weakly.
    LoadCompletion interstitialLoadCompletion();
    LoadCompletion appOpenAdLoadCompletion();
};
