#pragma once

// The banner of the Tencent and Pangle strategies: each strategy (so each screen)
// builds and owns a banner of its network, sized from the hosting screen's width
// (W by W / 6.4, capped at 384 × 60 on a phone and 576 × 90 on a tablet), refreshing
// every 30 s. Every load, refresh included, hands a new container to the last fetch's
// completion; a failure hands null. A banner replaced while it loads is dropped with
// its delegate cleared, so its late answer is ignored. Main thread only.

#include "ads/ZKAdsStrategySingleNetworkController.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/BannerAdView.h"

#include <string>

class ZKAdsStrategyNetworkBannerController : public ZKAdsStrategySingleNetworkController, public tov::BannerAdDelegate {
public:
    // How often the networks' banners load a new ad.
    static constexpr double kBannerRefreshInterval = 30;

    ~ZKAdsStrategyNetworkBannerController() override;

    BannerCompletion handler;
    std::shared_ptr<tov::BannerAdView> bannerView;

    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;
    void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;
    void removeBannerAdViewTemporaryly() override;

    // Builds and loads a banner unless the current one is on a screen.
    void loadBannerView(const std::shared_ptr<tov::ViewController>& viewController);
    // Drops a banner on a screen, then builds and loads a new one.
    void reloadLoadBannerView(const std::shared_ptr<tov::ViewController>& viewController);
    void checkClickCountAndDealWithIt();
    bool isClickCountTooMany() const;

    // The banner size for a hosting screen this wide.
    static tov::Size bannerSizeForWidth(double width);

    void bannerViewDidLoad(tov::BannerAdView& banner) override;
    void bannerViewDidFailToLoad(tov::BannerAdView& banner, const tov::Error& error) override;
    void bannerViewDidRecordClick(tov::BannerAdView& banner) override;

protected:
    ZKAdsStrategyNetworkBannerController() = default;
    virtual tov::AdNetworkKind bannerNetwork() const = 0;
    virtual std::string bannerIdentifier() const = 0;
    // The requested size, when the banner reports none (Pangle's rendered banners).
    virtual tov::Size deliveredSize(const tov::BannerAdView& banner) const { return banner.frame().size; }
    virtual void willLoadBannerOfSize(tov::Size) { }
    void buildBanner(const std::shared_ptr<tov::ViewController>& viewController);
    void dropBanner();
    void deliver(const std::shared_ptr<tov::View>& view);
};
