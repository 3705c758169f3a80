/*
 * Gives the shared rotation its AdMob and Tencent members, the swap between them and the tablet
 * rule for app-open ads.
 */
#include "ads/ZKAdsStrategyInTurnAdmobTencentAdController.h"

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsStrategyContext.h"

std::shared_ptr<ZKAdsStrategyInTurnAdmobTencentAdController> ZKAdsStrategyInTurnAdmobTencentAdController::create()
{
    return std::shared_ptr<ZKAdsStrategyInTurnAdmobTencentAdController>(new ZKAdsStrategyInTurnAdmobTencentAdController(
        ZKAdsStrategyPureAdmobController::create(), ZKAdsStrategyPureTencentController::create()));
}

// The member list takes its copies first, since a base is constructed before the fields that move
// the pointers away.
ZKAdsStrategyInTurnAdmobTencentAdController::ZKAdsStrategyInTurnAdmobTencentAdController(
    std::shared_ptr<ZKAdsStrategyPureAdmobController> admob, std::shared_ptr<ZKAdsStrategyPureTencentController> tencent)
    : ZKAdsStrategyInTurnController({ { kAdmobNetwork, admob }, { kTencentNetwork, tencent } }, kAdmobNetwork,
        ZKAdsEnvironment::isTablet() ? kAdmobNetwork : kTencentNetwork)
    , admobAdController(std::move(admob))
    , tencentAdController(std::move(tencent))
{
}

int64_t ZKAdsStrategyInTurnAdmobTencentAdController::nextBannerType(int64_t type) const
{
    if (type == kAdmobNetwork)
        return kTencentNetwork;
    if (type == kTencentNetwork)
        return kAdmobNetwork;
    // A banner turn of 0 is kept, so the first network is still left to firstBannerType.
    return type;
}

int64_t ZKAdsStrategyInTurnAdmobTencentAdController::firstBannerType() const
{
    return ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTencentAd();
}

// Asked at every app-open lookup; on a tablet the lookup sets the turn back to 1, which undoes the
// step from 1 to 2 made after an attempt.
bool ZKAdsStrategyInTurnAdmobTencentAdController::appOpenOnlyFromAdmob() const
{
    return ZKAdsEnvironment::isTablet();
}
