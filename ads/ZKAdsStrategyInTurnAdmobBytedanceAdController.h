/*
 * Fixes the members and the order for a two-network rotation, while the inherited class does the
 * delegating and decides when a turn moves.
 */
#pragma once

// The strategy of strategy type 4: AdMob and Pangle in turn for every ad kind.
// Main thread only.

#include "ads/ZKAdsStrategyInTurnController.h"
#include "ads/ZKAdsStrategyPureAdmobController.h"
#include "ads/ZKAdsStrategyPureBytedanceController.h"

class ZKAdsStrategyInTurnAdmobBytedanceAdController : public ZKAdsStrategyInTurnController {
public:
    static std::shared_ptr<ZKAdsStrategyInTurnAdmobBytedanceAdController> create();

    // These typed fields point to the same objects as the base's member list; being const, they
    // cannot drift away from it.
    const std::shared_ptr<ZKAdsStrategyPureAdmobController> pureAdmobAdController;
    const std::shared_ptr<ZKAdsStrategyPureBytedanceController> pureBytedanceAdController;

    std::shared_ptr<ZKAdsStrategyController> getCurrInterstitialAdsStrategyController() { return currentInterstitialAdsStrategyController(); }
    std::shared_ptr<ZKAdsStrategyController> getCurrentAppOpenAdsStrategyController() { return currentAppOpenAdsStrategyController(); }

protected:
    ZKAdsStrategyInTurnAdmobBytedanceAdController(std::shared_ptr<ZKAdsStrategyPureAdmobController> admob,
        std::shared_ptr<ZKAdsStrategyPureBytedanceController> pangle);
    int64_t nextBannerType(int64_t type) const override;
    // With two networks one swap serves as the order for the full-screen kinds too, but each kind
    // keeps its own turn number, so they can be on different networks.
    int64_t nextInterstitialType(int64_t type) const override { return nextBannerType(type); }
    int64_t nextAppOpenType(int64_t type) const override { return nextBannerType(type); }
    int64_t firstBannerType() const override;
};
