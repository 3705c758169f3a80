#include "ads/ZKAdsStrategyController.h"

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyController::create()
{
    return std::shared_ptr<ZKAdsStrategyController>(new ZKAdsStrategyController());
}

void ZKAdsStrategyController::showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>&)
{
}

bool ZKAdsStrategyController::showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>&)
{
    return false;
}

void ZKAdsStrategyController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion)
{
}

void ZKAdsStrategyController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion)
{
}
