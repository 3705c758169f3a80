/*
 * Binds the shared network banner flow to Tencent by supplying its shared controller and its
 * banner identifier.
 */
#include "ads/ZKAdsStrategyPureTencentController.h"

#include "ads/ZKAdsEnvironment.h"

std::shared_ptr<ZKAdsStrategyPureTencentController> ZKAdsStrategyPureTencentController::create()
{
    return std::shared_ptr<ZKAdsStrategyPureTencentController>(new ZKAdsStrategyPureTencentController());
}

std::shared_ptr<ZKAdvertiseController> ZKAdsStrategyPureTencentController::networkController() const
{
    return ZKAdvertiseController::shareTencentInstance();
}

std::string ZKAdsStrategyPureTencentController::bannerIdentifier() const
{
    // Read again for each banner built, so a changed configuration reaches the next banner, not
    // the current one.
    auto& configuration = ZKAdsEnvironment::current()->adsConfiguration();
    return ZKAdsEnvironment::chooseIdentifier(configuration.tencentBannerAdID, configuration.tencentBannerAdIDs);
}
