/*
 * Passes banner requests straight to the shared AdMob controller and keeps no banner or completion
 * of its own. The controller is looked up on each call, so one installed later through
 * setShareAdmobInstance is used from the next call on.
 */
#include "ads/ZKAdsStrategyPureAdmobController.h"

std::shared_ptr<ZKAdsStrategyPureAdmobController> ZKAdsStrategyPureAdmobController::create()
{
    // The constructor is protected, so std::make_shared could not reach it.
    return std::shared_ptr<ZKAdsStrategyPureAdmobController>(new ZKAdsStrategyPureAdmobController());
}

std::shared_ptr<ZKAdvertiseController> ZKAdsStrategyPureAdmobController::networkController() const
{
    return ZKAdvertiseController::shareAdmobInstance();
}

void ZKAdsStrategyPureAdmobController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    networkController()->fetchBannerViewInViewController(viewController, std::move(complete));
}

void ZKAdsStrategyPureAdmobController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    networkController()->reFetchBannerViewInViewController(viewController, std::move(complete));
}

void ZKAdsStrategyPureAdmobController::removeBannerAdViewTemporaryly()
{
    networkController()->removeBannerAdViewTemporaryly();
}
