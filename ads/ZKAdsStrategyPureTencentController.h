#pragma once

// The strategy of strategy type 1: every ad from Tencent, the banner one of its own.
// Main thread only.

#include "ads/ZKAdsStrategyNetworkBannerController.h"

class ZKAdsStrategyPureTencentController : public ZKAdsStrategyNetworkBannerController {
public:
    static std::shared_ptr<ZKAdsStrategyPureTencentController> create();

    std::shared_ptr<ZKAdvertiseController> networkController() const override;

protected:
    ZKAdsStrategyPureTencentController() = default;
    tov::AdNetworkKind bannerNetwork() const override { return tov::AdNetworkKind::Tencent; }
    std::string bannerIdentifier() const override;
};
