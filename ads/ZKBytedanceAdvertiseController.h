#pragma once

// The controller of Pangle, Bytedance's ad network: interstitials (full-screen videos,
// ready once downloaded) and app-open ads (splash ads, shown even before their load
// finished, appearing when it answers within 3.0 s). Landscape orientations (3 and 4)
// use the landscape slots. Its banners belong to the Pangle strategy. Reached through
// ZKAdvertiseController::shareBytedanceInstance. Main thread only.

#include "ads/ZKSplashNetworkAdvertiseController.h"

class ZKBytedanceAdvertiseController : public ZKSplashNetworkAdvertiseController {
public:
    // How long a splash shown before its load waits for it.
    static constexpr double kSplashTolerateTimeout = 3.0;

    static std::shared_ptr<ZKBytedanceAdvertiseController> create();

    void initConfigureInfoWithCompletion(StartCompletion completion) override;
    // Shows without asking the ads-enabled gate, as the network does.
    bool showInterstitial(const std::shared_ptr<tov::ViewController>& viewController) override;
    bool tryToPresentAppOpenAd() override;
    bool tryToLoadAndPresentAppOpenAd() override;
    bool showAppOpenAd() override;
    void requestAppOpenAdComplete(LoadCompletion completion) override;

protected:
    ZKBytedanceAdvertiseController();
    std::string interstitialUnitID() const override;
    std::string splashUnitID() const override;
    void configureSplash(tov::SplashAd& splash) override;
    void interstitialWillClose() override;
    void splashDidClose() override;
};
