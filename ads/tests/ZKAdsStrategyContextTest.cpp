#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyController.h"

#include <gtest/gtest.h>

TEST(ZKAdsStrategyContext, EveryTypeGetsANewStrategyThatShowsNothing)
{
    for (int64_t type : { int64_t(-1), int64_t(0), int64_t(1), int64_t(3), int64_t(5), int64_t(6) }) {
        SCOPED_TRACE(type);
        auto first = ZKAdsStrategyContext::adsStrategyControllerForType(type);
        auto second = ZKAdsStrategyContext::adsStrategyControllerForType(type);
        ASSERT_TRUE(first);
        EXPECT_NE(first, second);
        EXPECT_FALSE(first->showInterstitialAdAfterTimeLengthInViewController(nullptr));
        EXPECT_FALSE(first->tryToPresentAppOpenAd());
        EXPECT_EQ(first->interstitialPresentShowCount(), 0);
        EXPECT_EQ(first->estimatedBannerAdViewSize(), tov::Size {});
        bool called = false;
        first->fetchBannerViewInViewController(nullptr, [&](std::shared_ptr<tov::View>) { called = true; });
        EXPECT_FALSE(called);
    }
}

TEST(ZKAdsStrategyContext, WithoutAbnormalNetworksTheSuggestionKeepsTheType)
{
    for (int64_t type : { int64_t(0), int64_t(1), int64_t(2), int64_t(3), int64_t(4), int64_t(5), int64_t(9) }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ZKAdsStrategyContext::suggestionAdsStrategyTypeAccordingFailedAndCurrentType(type), type);
    }
}
