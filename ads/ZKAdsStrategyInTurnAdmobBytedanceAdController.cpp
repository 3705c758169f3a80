/*
 * Gives the shared rotation its AdMob and Pangle members and swaps the turn between them, 1 to 3
 * and 3 to 1.
 */
#include "ads/ZKAdsStrategyInTurnAdmobBytedanceAdController.h"

#include "ads/ZKAdsStrategyContext.h"

std::shared_ptr<ZKAdsStrategyInTurnAdmobBytedanceAdController> ZKAdsStrategyInTurnAdmobBytedanceAdController::create()
{
    return std::shared_ptr<ZKAdsStrategyInTurnAdmobBytedanceAdController>(new ZKAdsStrategyInTurnAdmobBytedanceAdController(
        ZKAdsStrategyPureAdmobController::create(), ZKAdsStrategyPureBytedanceController::create()));
}

// The base is constructed before the fields, so its list copies both pointers before std::move
// empties the parameters.
ZKAdsStrategyInTurnAdmobBytedanceAdController::ZKAdsStrategyInTurnAdmobBytedanceAdController(
    std::shared_ptr<ZKAdsStrategyPureAdmobController> admob, std::shared_ptr<ZKAdsStrategyPureBytedanceController> pangle)
    : ZKAdsStrategyInTurnController({ { kAdmobNetwork, admob }, { kPangleNetwork, pangle } }, kAdmobNetwork, kPangleNetwork)
    , pureAdmobAdController(std::move(admob))
    , pureBytedanceAdController(std::move(pangle))
{
}

int64_t ZKAdsStrategyInTurnAdmobBytedanceAdController::nextBannerType(int64_t type) const
{
    if (type == kAdmobNetwork)
        return kPangleNetwork;
    if (type == kPangleNetwork)
        return kAdmobNetwork;
    // An unchosen banner (0) stays 0 here, which lets the next banner lookup still ask
    // firstBannerType for a starting network.
    return type;
}

int64_t ZKAdsStrategyInTurnAdmobBytedanceAdController::firstBannerType() const
{
    return ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobBytedanceAd();
}
