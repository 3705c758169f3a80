/*
 * Checks the static functions that pick a strategy class for a type number, the network a new
 * rotating strategy starts its banners on, and the type to fall back to when networks fail. The
 * banner choice depends on one remembered value shared by the pair and three-network functions,
 * and each call replaces it. Tests therefore set that value first, and the order of calls within a
 * test is part of what is checked. The fallback instead reads the failure counts of the shared
 * network controllers.
 */
#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyInTurnAdmobBytedanceAdController.h"
#include "ads/ZKAdsStrategyInTurnAdmobTencentAdController.h"
#include "ads/ZKAdsStrategyInTurnAdmobTxBdController.h"
#include "ads/tests/ZKAdsTestSupport.h"

#include <set>
#include <typeinfo>

using adstest::AdsTest;

namespace {

using ZKAdsStrategyContextTest = AdsTest;

template <typename T>
bool is(const std::shared_ptr<ZKAdsStrategyController>& strategy)
{
    // Compares the exact dynamic type, so a subclass of T does not match. The null check must come
    // first, because typeid on a dereferenced null pointer throws.
    return strategy && typeid(*strategy) == typeid(T);
}

}

TEST_F(ZKAdsStrategyContextTest, EachTypeGetsItsClassAndUnknownTypesGetAdmobAlone)
{
    struct Case {
        int64_t type;
        // A plain function pointer lets each row carry its own instantiation of is<T>.
        bool (*matches)(const std::shared_ptr<ZKAdsStrategyController>&);
    };
    const Case cases[] = {
        { 0, is<ZKAdsStrategyPureAdmobController> },
        { 6, is<ZKAdsStrategyPureAdmobController> },
        { -1, is<ZKAdsStrategyPureAdmobController> },
        { 42, is<ZKAdsStrategyPureAdmobController> },
        { 1, is<ZKAdsStrategyPureTencentController> },
        { 2, is<ZKAdsStrategyPureBytedanceController> },
        { 3, is<ZKAdsStrategyInTurnAdmobTencentAdController> },
        { 4, is<ZKAdsStrategyInTurnAdmobBytedanceAdController> },
        { 5, is<ZKAdsStrategyInTurnAdmobTxBdController> },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto first = ZKAdsStrategyContext::adsStrategyControllerForType(c.type);
        // Both strategies are alive when compared, so equal addresses could not come from reused
        // memory.
        auto second = ZKAdsStrategyContext::adsStrategyControllerForType(c.type);
        EXPECT_TRUE(c.matches(first));
        EXPECT_NE(first, second) << "every call makes a new strategy";
        EXPECT_EQ(first->retryLoadInterstitialCount, 0);
        EXPECT_FALSE(first->interstitialErrorRetryTimer);
        EXPECT_FALSE(first->switchToNextInterstitialAdTypeAndPreload);
    }
}

TEST_F(ZKAdsStrategyContextTest, SuccessiveRotatingStrategiesStartTheirBannersOnAlternatingNetworks)
{
    // With 1 remembered, the pair of 1 and 2 gives 2, then 1, then 2, as each result becomes the
    // remembered value.
    ZKAdsStrategyContext::setLastInitBannerAdsType(1);
    std::vector<int64_t> pairs;
    for (int i = 0; i < 3; ++i)
        pairs.push_back(ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTencentAd());
    EXPECT_EQ(pairs, (std::vector<int64_t> { 2, 1, 2 }));

    // The three-network order runs downwards and wraps: 0 gives 3, then 2, then 1, then 3 again.
    ZKAdsStrategyContext::setLastInitBannerAdsType(0);
    std::vector<int64_t> three;
    for (int i = 0; i < 4; ++i)
        three.push_back(ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTxBdAd());
    EXPECT_EQ(three, (std::vector<int64_t> { 3, 2, 1, 3 }));

    ZKAdsStrategyContext::setLastInitBannerAdsType(1);
    EXPECT_EQ(ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobBytedanceAd(), 3);
    EXPECT_EQ(ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobBytedanceAd(), 1);
}

TEST_F(ZKAdsStrategyContextTest, AfterAnotherKindLeftItsNetworkAPairChoosesAtRandom)
{
    std::set<int64_t> seen;
    // Twenty rounds give both networks room to come up, and the fixed seed makes the sequence the
    // same on every run.
    for (int i = 0; i < 20; ++i) {
        // The three-network kind leaves 3 (Pangle), which AdMob and Tencent do not follow.
        ZKAdsStrategyContext::setLastInitBannerAdsType(2);
        ASSERT_EQ(ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTxBdAd(), 1);
        ASSERT_EQ(ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTxBdAd(), 3);
        const int64_t chosen = ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTencentAd();
        ASSERT_TRUE(chosen == 1 || chosen == 2) << chosen;
        seen.insert(chosen);
    }
    EXPECT_EQ(seen, (std::set<int64_t> { 1, 2 })) << "both networks come up with the seeded source";
}

TEST_F(ZKAdsStrategyContextTest, TheFallbackMovesOnlyTowardsAdmob)
{
    struct Case {
        int64_t type;
        bool tencentAbnormal;
        bool pangleAbnormal;
        int64_t expected;
    };
    // A failing network is taken out of the rotation: 5 without Pangle is 3, 5 without Tencent is
    // 4, and 5 without both is 0. A pair that loses its second network also ends at 0, while
    // failures of a network outside the pair change nothing. Types 0, 1 and 2 stay as they are.
    const Case cases[] = {
        { 5, false, true, 3 },
        { 5, true, false, 4 },
        { 5, true, true, 0 },
        { 5, false, false, 5 },
        { 3, false, true, 3 },
        { 3, true, false, 0 },
        { 4, false, true, 0 },
        { 4, true, false, 4 },
        { 1, true, true, 1 },
        { 2, true, true, 2 },
        { 0, true, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " tencent " << c.tencentAbnormal << " pangle " << c.pangleAbnormal);
        // Both counts are written in each row, zero included, so no row inherits a failure from
        // the one before.
        tencent->fullAdsContinuousFailedCount = c.tencentAbnormal ? 2 : 0;
        pangle->fullAdsContinuousFailedCount = c.pangleAbnormal ? 2 : 0;
        EXPECT_EQ(ZKAdsStrategyContext::suggestionAdsStrategyTypeAccordingFailedAndCurrentType(c.type), c.expected);
    }
}
