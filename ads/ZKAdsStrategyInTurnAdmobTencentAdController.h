#pragma once

// The strategy of strategy type 3: AdMob and Tencent in turn for every ad kind. On a
// tablet app-open ads come only from AdMob (Tencent serves none there).
// Main thread only.

#include "ads/ZKAdsStrategyInTurnController.h"
#include "ads/ZKAdsStrategyPureAdmobController.h"
#include "ads/ZKAdsStrategyPureTencentController.h"

class ZKAdsStrategyInTurnAdmobTencentAdController : public ZKAdsStrategyInTurnController {
public:
    static std::shared_ptr<ZKAdsStrategyInTurnAdmobTencentAdController> create();

    const std::shared_ptr<ZKAdsStrategyPureAdmobController> admobAdController;
    const std::shared_ptr<ZKAdsStrategyPureTencentController> tencentAdController;

    std::shared_ptr<ZKAdsStrategyController> getCurrentInterstitialAdsStrategyController() { return currentInterstitialAdsStrategyController(); }
    std::shared_ptr<ZKAdsStrategyController> getCurrAppOpenAdsStrategyController() { return currentAppOpenAdsStrategyController(); }

protected:
    ZKAdsStrategyInTurnAdmobTencentAdController(std::shared_ptr<ZKAdsStrategyPureAdmobController> admob,
        std::shared_ptr<ZKAdsStrategyPureTencentController> tencent);
    int64_t nextBannerType(int64_t type) const override;
    int64_t nextInterstitialType(int64_t type) const override { return nextBannerType(type); }
    int64_t nextAppOpenType(int64_t type) const override { return nextBannerType(type); }
    int64_t firstBannerType() const override;
    bool appOpenOnlyFromAdmob() const override;
};
