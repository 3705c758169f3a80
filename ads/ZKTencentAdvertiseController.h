#pragma once

// The controller of Tencent's ad network: interstitials (unified interstitial ads, in
// the full-screen form for display type 1 and the pop-up card otherwise) and app-open
// ads (splash ads, phones only, failing when not loaded within 5.0 s). An empty
// application identifier is refused at registration and then every load is refused.
// Its banners belong to the Tencent strategy. Reached through
// ZKAdvertiseController::shareTencentInstance. Main thread only.

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKSplashNetworkAdvertiseController.h"

class ZKTencentAdvertiseController : public ZKSplashNetworkAdvertiseController {
public:
    // How long a splash may take to load before it fails.
    static constexpr double kSplashFetchDelay = 5.0;

    static std::shared_ptr<ZKTencentAdvertiseController> create();

    void initConfigureInfoWithCompletion(StartCompletion completion) override;
    bool showInterstitial(const std::shared_ptr<tov::ViewController>& viewController) override;
    bool tryToPresentAppOpenAd() override;
    bool showAppOpenAd() override;
    void splashAdDidFailToPresent(tov::SplashAd& splash, const tov::Error& error) override;
    // The hub's top-most screen.
    std::shared_ptr<tov::ViewController> topMostController() const;

protected:
    ZKTencentAdvertiseController();
    std::string interstitialUnitID() const override;
    std::string splashUnitID() const override;
    void configureSplash(tov::SplashAd& splash) override;
    void interstitialDidClose() override;
    void splashWillClose() override;
    bool servesAppOpenAds() const override { return !ZKAdsEnvironment::isTablet(); }
};
