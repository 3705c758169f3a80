/*
 * Stands in for an ad strategy without any network. Each overridden request adds its name to one
 * log, from which tests read order and number, and the answers come from public fields that a test
 * sets beforehand. Asking for the estimated banner size is not logged.
 */
#pragma once

// A strategy for the frame's tests: records what it is asked, hands out the banner it
// is given and answers the interstitial and app-open questions as told.

#include "ads/ZKAdsStrategyController.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <string>
#include <vector>

class FakeAdsStrategy : public ZKAdsStrategyController {
public:
    // Uses new directly because the constructor is private and make_shared could not reach it.
    static std::shared_ptr<FakeAdsStrategy> create() { return std::shared_ptr<FakeAdsStrategy>(new FakeAdsStrategy()); }

    // What the strategy was asked, in order.
    std::vector<std::string> calls;
    // The banner handed to fetch completions (null: none).
    std::shared_ptr<tov::View> banner;
    // Kept after it has been called once, so that a test can call it again to deliver a later
    // banner.
    BannerCompletion lastCompletion;
    bool interstitialAnswer { false };
    bool appOpenAnswer { false };
    tov::Size estimate { 320, 50 };

    void initConfigureInfo() override { calls.push_back("initConfigureInfo"); }
    void preloadFullscreenAds() override { calls.push_back("preloadFullscreenAds"); }
    void reLoadFullscreenAds() override { calls.push_back("reLoadFullscreenAds"); }
    void preloadInterstitialIfNeeded() override { calls.push_back("preloadInterstitialIfNeeded"); }
    void preloadAppOpenAdIfNeeded() override { calls.push_back("preloadAppOpenAdIfNeeded"); }
    bool showInterstitialAdAfterTimeLengthInViewController(const std::shared_ptr<tov::ViewController>&) override
    {
        calls.push_back("showInterstitial");
        return interstitialAnswer;
    }
    bool tryToPresentAppOpenAd() override
    {
        calls.push_back("tryToPresentAppOpenAd");
        return appOpenAnswer;
    }
    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion complete) override
    {
        calls.push_back("fetchBanner");
        lastCompletion = complete;
        // Answers at once, before the fetch returns, and also with a null banner. The log and
        // lastCompletion are set first, so code run by the completion already sees them.
        complete(banner);
    }
    void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion complete) override
    {
        calls.push_back("reFetchBanner");
        lastCompletion = complete;
        complete(banner);
    }
    tov::Size estimatedBannerAdViewSize() const override { return estimate; }
    void removeBannerAdViewTemporaryly() override { calls.push_back("removeBanner"); }

    // Matches the whole name; 0 when it was never asked.
    size_t count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }

private:
    FakeAdsStrategy() = default;
};
