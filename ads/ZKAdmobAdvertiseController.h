#pragma once

// The AdMob network's controller: the one banner of the process, handed to the screen
// that asked last (the base's hand-over), with the house banner standing in while no
// network banner can be shown; interstitials, kept only once loaded; app-open ads,
// shown within 4 hours of loading and asked for again after 12. Reached through
// ZKAdvertiseController::shareAdmobInstance. Answers for an ad or request it has since
// replaced are ignored. Main thread only.

#include "ads/ZKAdvertiseController.h"
#include "platform/services/BannerAdView.h"
#include "platform/services/FullScreenAdDelegate.h"

#include <optional>

namespace tov {
class FullScreenAd;
}

class ZKAdmobAdvertiseController : public ZKAdvertiseController,
                                   public tov::BannerAdDelegate,
                                   public tov::FullScreenAdDelegate {
public:
    // The network banner loads a new ad this often.
    static constexpr double kBannerRefreshInterval = 60;
    // How old an app-open ad may be to be shown, and when one is asked for again.
    static constexpr int kAppOpenShowHours = 4;
    static constexpr int kAppOpenRenewHours = 12;

    static std::shared_ptr<ZKAdmobAdvertiseController> create();

    std::shared_ptr<tov::BannerAdView> bannerView;
    std::shared_ptr<tov::FullScreenAd> interstitial;
    std::shared_ptr<tov::FullScreenAd> appOpenAd;
    // Main-loop clock time of the app-open ad's load.
    std::optional<double> appOpenAdLoadTime;
    // The fixed banner sizes: 320 × 50, or 728 × 90 on a tablet.
    tov::Size portraitBannerAdSize;
    tov::Size landscapeBannerAdSize;

    void initConfigureInfoWithCompletion(StartCompletion completion) override;
    void removeBannerAdViewTemporaryly() override;
    void loadBannerView(const std::shared_ptr<tov::ViewController>& viewController) override;
    void reloadLoadBannerView(const std::shared_ptr<tov::ViewController>& viewController) override;
    void loadInterstitialComplete(LoadCompletion completion) override;
    bool interstitialLoadingState() const override { return interstitial != nullptr; }
    bool showInterstitial(const std::shared_ptr<tov::ViewController>& viewController) override;
    std::shared_ptr<tov::View> houseBannerView() override;
    void requestAppOpenAdComplete(LoadCompletion completion) override;
    void requestAppOpenAdIfNeededComplete(LoadCompletion completion) override;
    bool tryToPresentAppOpenAd() override;
    bool tryToLoadAndPresentAppOpenAd() override;
    bool showAppOpenAd() override;

    // Loads the house image when needed and hands the house banner (or null) over.
    void generateBannerAdAndCallback();
    void checkClickCountAndDealWithIt();
    bool wasLoadTimeLessThanNHoursAgo(int hours) const;
    // The size a new network banner gets now (anchored when the hub asks for it).
    tov::Size bannerAdSize() const;

    void bannerViewDidLoad(tov::BannerAdView& banner) override;
    void bannerViewDidFailToLoad(tov::BannerAdView& banner, const tov::Error& error) override;
    void bannerViewDidRecordClick(tov::BannerAdView& banner) override;
    void adDidRecordClick(tov::FullScreenAd& ad) override;
    void adDidFailToPresent(tov::FullScreenAd& ad, const tov::Error& error) override;
    void adWillDismiss(tov::FullScreenAd& ad) override;
    void adDidDismiss(tov::FullScreenAd& ad) override;

protected:
    ZKAdmobAdvertiseController();
    // The fixed size for the screen as it stands now.
    tov::Size fixedBannerAdSize() const;

private:
    void buildBanner();
    void dropBannerView();
    std::weak_ptr<ZKAdmobAdvertiseController> weakSelf();

    // Main thread only. Each request's number; an answer for an older one is ignored.
    uint64_t m_interstitialRequest { 0 };
    uint64_t m_appOpenRequest { 0 };
};
