#pragma once

// One ad strategy: which network serves which ad kind, and the operations the frame
// asks of it (start the networks, preload and show full-screen ads, fetch banners,
// counts). The settings hub holds one for full-screen ads and every banner-hosting
// screen holds its own. This base does nothing: each operation answers NO, 0 or a
// zero size and a banner fetch never calls back; the strategies of the three ad
// networks override it. Main thread only.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tov {
class View;
class ViewController;
}

class ZKAdsStrategyController : public std::enable_shared_from_this<ZKAdsStrategyController> {
public:
    // Called with the banner view (or null) on the main thread; may be called again
    // when a banner arrives later from the network.
    using BannerCompletion = std::function<void(std::shared_ptr<tov::View> bannerView)>;

    static std::shared_ptr<ZKAdsStrategyController> create();
    virtual ~ZKAdsStrategyController() = default;

    // Starts the ad client library of each of the strategy's networks, once per network.
    virtual void initConfigureInfo() { }
    // Preloads an interstitial and an app-open ad on the current network.
    virtual void preloadFullscreenAds() { }
    // Drops the interstitial retry timer and loads a fresh interstitial.
    virtual void reLoadFullscreenAds() { }
    virtual void preloadInterstitialIfNeeded() { }
    virtual void preloadAppOpenAdIfNeeded() { }

    // A null screen means the top-most one.
    virtual void showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController);
    // True only when an interstitial was shown (the time gaps and hooks allowing).
    virtual bool showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>& viewController);
    // True only when an app-open ad was shown.
    virtual bool tryToPresentAppOpenAd() { return false; }

    virtual int64_t interstitialPresentShowCount() const { return 0; }
    virtual int64_t interstitialPresentClickCount() const { return 0; }
    virtual int64_t rewardVideoPresentShowCount() const { return 0; }

    // Keeps complete as the banner handler and starts loading a banner for the screen.
    virtual void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
        BannerCompletion complete);
    // The same after forgetting the current banner, so that a new one is built.
    virtual void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
        BannerCompletion complete);
    virtual tov::Size estimatedBannerAdViewSize() const { return {}; }
    // Removes the current banner view from its screen and forgets it.
    virtual void removeBannerAdViewTemporaryly() { }

protected:
    ZKAdsStrategyController() = default;
};
