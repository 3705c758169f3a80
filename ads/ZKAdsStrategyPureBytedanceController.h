#pragma once

// The strategy of strategy type 2: every ad from Pangle, the banner one of its own.
// Pangle's client starts slowly, so a banner asked for before it has started waits
// 1.0 s, then 2.0 s more, and is then requested anyway (which hands null while the
// client is still not started). Full-screen preloads wait 0.75 s. Main thread only.

#include "ads/ZKAdsStrategyNetworkBannerController.h"

class ZKAdsStrategyPureBytedanceController : public ZKAdsStrategyNetworkBannerController {
public:
    static constexpr double kFirstStartWait = 1.0;
    static constexpr double kSecondStartWait = 2.0;
    static constexpr double kFullscreenPreloadDelay = 0.75;

    static std::shared_ptr<ZKAdsStrategyPureBytedanceController> create();

    // The size asked for the current banner, used when the rendered banner reports none.
    double bannerViewW { 0 };
    double bannerViewH { 0 };

    std::shared_ptr<ZKAdvertiseController> networkController() const override;
    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;

protected:
    ZKAdsStrategyPureBytedanceController() = default;
    tov::AdNetworkKind bannerNetwork() const override { return tov::AdNetworkKind::Pangle; }
    std::string bannerIdentifier() const override;
    tov::Size deliveredSize(const tov::BannerAdView& banner) const override;
    void willLoadBannerOfSize(tov::Size size) override
    {
        bannerViewW = size.width;
        bannerViewH = size.height;
    }
    double fullscreenPreloadDelay() const override { return kFullscreenPreloadDelay; }
    void loadWhenStarted(std::weak_ptr<tov::ViewController> viewController, bool lastWait);
};
