#pragma once

// The strategy of strategy type 5: AdMob, Tencent and Pangle in turn. Interstitials
// start on Tencent and go Tencent, Pangle, AdMob; app-open ads start on Pangle and go
// Pangle, AdMob, Tencent (on a tablet Pangle, AdMob, skipping Tencent); banners go
// AdMob, Pangle, Tencent. Main thread only.

#include "ads/ZKAdsStrategyInTurnController.h"
#include "ads/ZKAdsStrategyPureAdmobController.h"
#include "ads/ZKAdsStrategyPureBytedanceController.h"
#include "ads/ZKAdsStrategyPureTencentController.h"

class ZKAdsStrategyInTurnAdmobTxBdController : public ZKAdsStrategyInTurnController {
public:
    static std::shared_ptr<ZKAdsStrategyInTurnAdmobTxBdController> create();

    const std::shared_ptr<ZKAdsStrategyPureAdmobController> pureAdmobAdController;
    const std::shared_ptr<ZKAdsStrategyPureBytedanceController> pureBytedanceAdController;
    const std::shared_ptr<ZKAdsStrategyPureTencentController> pureTencentAdController;

    std::shared_ptr<ZKAdsStrategyController> getCurrInterstitialAdsStrategyController() { return currentInterstitialAdsStrategyController(); }
    std::shared_ptr<ZKAdsStrategyController> getCurrentAppOpenAdsStrategyController() { return currentAppOpenAdsStrategyController(); }

protected:
    ZKAdsStrategyInTurnAdmobTxBdController(std::shared_ptr<ZKAdsStrategyPureAdmobController> admob,
        std::shared_ptr<ZKAdsStrategyPureBytedanceController> pangle, std::shared_ptr<ZKAdsStrategyPureTencentController> tencent);
    int64_t nextBannerType(int64_t type) const override;
    int64_t nextInterstitialType(int64_t type) const override;
    int64_t nextAppOpenType(int64_t type) const override;
    int64_t firstBannerType() const override;
};
