#pragma once

// The settings hub's side of the ad layer: the current strategy (made for the
// configuration's strategyType on first use, replaced when the ad layer keeps failing),
// the full-screen preload a second after the ads start, the app-open and interstitial
// ads on a return from the background, and what the ad layer's notifications ask of
// the strategy. Every ad path first asks the configuration's gate. Main thread only;
// the hub owns the facade and the configuration it reads, and delayed work holds the
// facade weakly.

#include <memory>

class ZKAdsConfiguration;
class ZKAdsStrategyController;

class ZKAdsFacade : public std::enable_shared_from_this<ZKAdsFacade> {
public:
    // The configuration must outlive the facade.
    static std::shared_ptr<ZKAdsFacade> create(ZKAdsConfiguration& configuration);

    std::shared_ptr<ZKAdsStrategyController> strategyController();
    void setStrategyController(std::shared_ptr<ZKAdsStrategyController> controller);

    // The strategy's configuration, then the preload (see below).
    void startAds();
    // Preloads full-screen ads 1.0 s later when the gate is open then and no hook vetoes.
    void schedulePreloadFullscreenAds();
    // Switches to the type ZKAdsStrategyContext suggests after repeated failures; the
    // dropped strategy's retry timers are stopped first, so it loads nothing more.
    void redefineAdvertisingStrategy();

    // A return from the background. Each answers whether an ad was shown; an app-open
    // ad shown makes up for one screen appearance.
    bool showAppOpenAdIfNeeded();
    bool showInterstitialAdIfNeeded();

    // What the ad layer's and the application's notifications ask.
    void interstitialDidDismiss();
    void appOpenAdDidDismiss();
    void applicationDidTimeout();
    void statusBarOrientationChanged();

private:
    explicit ZKAdsFacade(ZKAdsConfiguration& configuration)
        : m_configuration(configuration)
    {
    }

    // Main thread only.
    ZKAdsConfiguration& m_configuration;
    std::shared_ptr<ZKAdsStrategyController> m_strategyController;
};
