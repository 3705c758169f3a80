#include "ads/ZKAdsStrategyController.h"

#include "platform/foundation/MainThread.h"
std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyController::create()
{
    return std::shared_ptr<ZKAdsStrategyController>(new ZKAdsStrategyController());
}

void ZKAdsStrategyController::showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>&)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::showBrimvaleInterstitialAdInViewController");
}

bool ZKAdsStrategyController::showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>&)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::showInterstitialAdAfterTimeLengthInViewController");
    return false;
}

void ZKAdsStrategyController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::fetchBannerViewInViewController");
}

void ZKAdsStrategyController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyController::reFetchBannerViewInViewController");
}
