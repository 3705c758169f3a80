/*
 * Gives the shared rotation three members and a separate order for each ad kind. The banner order
 * runs opposite to the interstitial one, and app-open ads follow the interstitial order except for
 * one step on a tablet.
 */
#include "ads/ZKAdsStrategyInTurnAdmobTxBdController.h"

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsStrategyContext.h"

std::shared_ptr<ZKAdsStrategyInTurnAdmobTxBdController> ZKAdsStrategyInTurnAdmobTxBdController::create()
{
    return std::shared_ptr<ZKAdsStrategyInTurnAdmobTxBdController>(new ZKAdsStrategyInTurnAdmobTxBdController(
        ZKAdsStrategyPureAdmobController::create(), ZKAdsStrategyPureBytedanceController::create(),
        ZKAdsStrategyPureTencentController::create()));
}

// The list order is also the order in which the client libraries are started: AdMob, Pangle,
// Tencent. The pointers are copied into it before the fields below move them.
ZKAdsStrategyInTurnAdmobTxBdController::ZKAdsStrategyInTurnAdmobTxBdController(std::shared_ptr<ZKAdsStrategyPureAdmobController> admob,
    std::shared_ptr<ZKAdsStrategyPureBytedanceController> pangle, std::shared_ptr<ZKAdsStrategyPureTencentController> tencent)
    : ZKAdsStrategyInTurnController({ { kAdmobNetwork, admob }, { kPangleNetwork, pangle }, { kTencentNetwork, tencent } },
        kTencentNetwork, kPangleNetwork)
    , pureAdmobAdController(std::move(admob))
    , pureBytedanceAdController(std::move(pangle))
    , pureTencentAdController(std::move(tencent))
{
}

// Goes 1, 3, 2 and back to 1; an unchosen 0 is kept for firstBannerType to fill.
int64_t ZKAdsStrategyInTurnAdmobTxBdController::nextBannerType(int64_t type) const
{
    switch (type) {
    case kAdmobNetwork:
        return kPangleNetwork;
    case kTencentNetwork:
        return kAdmobNetwork;
    case kPangleNetwork:
        return kTencentNetwork;
    default:
        return type;
    }
}

int64_t ZKAdsStrategyInTurnAdmobTxBdController::nextInterstitialType(int64_t type) const
{
    switch (type) {
    case kAdmobNetwork:
        return kTencentNetwork;
    case kTencentNetwork:
        return kPangleNetwork;
    case kPangleNetwork:
        return kAdmobNetwork;
    default:
        return type;
    }
}

// Changing the step from AdMob is enough, because it is the one step that leads to Tencent: on a
// tablet the turn goes 3, 1, 3. A turn already on 2 would move on to 3.
int64_t ZKAdsStrategyInTurnAdmobTxBdController::nextAppOpenType(int64_t type) const
{
    // Tencent serves no app-open ads on a tablet.
    if (type == kAdmobNetwork && ZKAdsEnvironment::isTablet())
        return kPangleNetwork;
    return nextInterstitialType(type);
}

int64_t ZKAdsStrategyInTurnAdmobTxBdController::firstBannerType() const
{
    return ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTxBdAd();
}
