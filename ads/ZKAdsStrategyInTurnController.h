#pragma once

// What the three rotating strategies share: per ad kind the network that serves it
// now, one single-network strategy per network (the members) that every operation is
// delegated to, and the moves to the next network: the banner after a minute, the
// interstitial after every show attempt (then preloading on the new network), the
// app-open ad after every attempt that passed the checks, and a full-screen kind
// after repeated load errors (the blocks installed by initConfigureInfo). The
// subclasses give the members, the starting networks and the order of the turns.
// Network numbers: 1 AdMob, 2 Tencent, 3 Pangle, 0 none yet. Main thread only.

#include "ads/ZKAdsStrategyController.h"

#include <optional>
#include <utility>
#include <vector>

class ZKAdsStrategyInTurnController : public ZKAdsStrategyController {
public:
    static constexpr int64_t kAdmobNetwork = 1;
    static constexpr int64_t kTencentNetwork = 2;
    static constexpr int64_t kPangleNetwork = 3;
    // A screen's banner moves to the next network when it is fetched this long after
    // its last delivery.
    static constexpr double kBannerSwitchInterval = 60;

    int64_t nextAppOpenAdType { 0 };
    int64_t nextBannerAdType { 0 };
    int64_t nextInterstitialAdType { 0 };
    // Main-loop clock time of the last non-null banner delivery.
    std::optional<double> lastFetchBannerViewTime;

    void initConfigureInfo() override;
    void preloadFullscreenAds() override;
    void reLoadFullscreenAds() override;
    void preloadInterstitialIfNeeded() override;
    void preloadAppOpenAdIfNeeded() override;
    void requestAppOpenAdIfNeeded() override;
    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;
    void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete) override;
    void removeBannerAdViewTemporaryly() override;
    bool showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController) override;
    bool isTimeIntervalValidateForBrimvaleInterstitialPresent() override;
    bool isTimeIntervalSuitableForOpenAdPresent() override;
    bool interstitialLoadingState() override;
    bool tryToPresentAppOpenAd() override;
    void invalidateRetryTimers() override;

    // The member serving the banner; chooses the first network when none is yet.
    std::shared_ptr<ZKAdsStrategyController> getCurrentBannerAdsStrategyController();
    // The member of the current banner network; null before the first.
    std::shared_ptr<ZKAdsStrategyController> getLastBannerAdsStrategyController() const;
    // The members serving interstitials and app-open ads; a network that is not a
    // member is first set back to AdMob.
    std::shared_ptr<ZKAdsStrategyController> currentInterstitialAdsStrategyController();
    std::shared_ptr<ZKAdsStrategyController> currentAppOpenAdsStrategyController();
    bool shouldSwitchBannerViewAdType() const;
    void swithToNextBannerViewAdType() { nextBannerAdType = nextBannerType(nextBannerAdType); }
    void swithToNextInterstitialAdType() { nextInterstitialAdType = nextInterstitialType(nextInterstitialAdType); }
    void swithToNextAppOpenAdType() { nextAppOpenAdType = nextAppOpenType(nextAppOpenAdType); }

protected:
    using Member = std::pair<int64_t, std::shared_ptr<ZKAdsStrategyController>>;
    // Members in creation order (the order initConfigureInfo starts them).
    ZKAdsStrategyInTurnController(std::vector<Member> members, int64_t firstInterstitial, int64_t firstAppOpen);

    // The turns; a value outside a kind's turn stays as it is.
    virtual int64_t nextBannerType(int64_t type) const = 0;
    virtual int64_t nextInterstitialType(int64_t type) const = 0;
    virtual int64_t nextAppOpenType(int64_t type) const = 0;
    // The first banner network, from ZKAdsStrategyContext.
    virtual int64_t firstBannerType() const = 0;
    // Type 3 on a tablet: app-open ads only from AdMob.
    virtual bool appOpenOnlyFromAdmob() const { return false; }

    std::shared_ptr<ZKAdsStrategyController> member(int64_t network) const;

private:
    void fetchBanner(const std::shared_ptr<tov::ViewController>& viewController, BannerCompletion complete, bool again);
    std::shared_ptr<ZKAdsStrategyController> memberResettingToAdmob(int64_t& type) const;

    std::vector<Member> m_members;
};
