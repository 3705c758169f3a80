#pragma once

// What the three single-network strategies share for full-screen ads: each forwards
// to its one network's controller and hands every load the completion that runs its
// retry timers. The subclasses name the network and serve the banner (AdMob through
// its controller's shared banner, Tencent and Pangle with a banner of their own).
// Main thread only.

#include "ads/ZKAdsStrategyController.h"

class ZKAdsStrategySingleNetworkController : public ZKAdsStrategyController {
public:
    virtual std::shared_ptr<ZKAdvertiseController> networkController() const = 0;

    void initConfigureInfo() override;
    void preloadFullscreenAds() override;
    void reLoadFullscreenAds() override;
    void preloadInterstitialIfNeeded() override;
    void preloadAppOpenAdIfNeeded() override;
    void requestAppOpenAdIfNeeded() override;
    bool showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController) override;
    bool isTimeIntervalValidateForBrimvaleInterstitialPresent() override;
    bool isTimeIntervalSuitableForOpenAdPresent() override;
    bool interstitialLoadingState() override;
    bool tryToPresentAppOpenAd() override;

protected:
    ZKAdsStrategySingleNetworkController() = default;
    // How long preloadFullscreenAds waits before it loads (on the main queue when not 0).
    virtual double fullscreenPreloadDelay() const { return 0; }
    void preloadBothKinds();
};
