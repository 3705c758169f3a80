#pragma once

// The strategy of strategy type 0 (and every unknown type): every ad from AdMob. Its
// banner is the AdMob controller's one shared banner, handed to the screen that asked
// last, with the house banner standing in. Main thread only.

#include "ads/ZKAdsStrategySingleNetworkController.h"

class ZKAdsStrategyPureAdmobController : public ZKAdsStrategySingleNetworkController {
public:
    static std::shared_ptr<ZKAdsStrategyPureAdmobController> create();

    std::shared_ptr<ZKAdvertiseController> networkController() const override;
    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;
    void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;
    void removeBannerAdViewTemporaryly() override;

protected:
    ZKAdsStrategyPureAdmobController() = default;
};
