/*
 * Checks how rotating strategies pass interstitials, app-open ads and banners from one network to
 * the next. Each ad kind keeps its own position in the strategy, while the network on which
 * banners start is remembered statically across strategies. Interstitials and app-open ads move on
 * by attempt, and banners by the time since the last delivered view. The scripted controllers log
 * each request, so the sequence of names in the log shows the rotation.
 */
#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyInTurnAdmobTencentAdController.h"
#include "ads/ZKAdsStrategyInTurnAdmobTxBdController.h"
#include "ads/tests/ZKAdsTestSupport.h"
#include "platform/ui/View.h"

using adstest::callLog;

namespace {

class InTurnTest : public adstest::AdsTest {
protected:
    std::shared_ptr<ZKAdsStrategyInTurnController> strategy(int64_t type)
    {
        // The cast is unchecked, so the type must be a rotating one: 3, 4 or 5.
        return std::static_pointer_cast<ZKAdsStrategyInTurnController>(ZKAdsStrategyContext::adsStrategyControllerForType(type));
    }
    // The networks whose controller was asked to show or present, in order.
    static std::vector<std::string> asked(const std::string& call)
    {
        std::vector<std::string> names;
        for (const auto& entry : callLog()) {
            // For "admob.show" the dot is at 5, which gives the call "show" and the name "admob".
            // The call is compared whole, so "loadInterstitial" is not taken for "show".
            const auto dot = entry.find('.');
            if (entry.substr(dot + 1) == call)
                names.push_back(entry.substr(0, dot));
        }
        return names;
    }
};

}

TEST_F(InTurnTest, InterstitialsTakeTurnsOneStepPerShownAdAndTheNewNetworkPreloads)
{
    auto turn = strategy(3);
    // No network holds an interstitial, which does not count as an attempt: the position stays and
    // nothing is requested.
    EXPECT_FALSE(turn->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    EXPECT_EQ(turn->nextInterstitialAdType, 1) << "nothing loaded: the rotation stays";
    EXPECT_TRUE(callLog().empty());

    admob->ready();
    tencent->ready();
    // The first show moves to Tencent, which is ready and needs no load. The second moves back to
    // AdMob, whose ad was used up by the first, so a load is requested.
    EXPECT_TRUE(turn->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    EXPECT_TRUE(turn->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    EXPECT_EQ(callLog(), (std::vector<std::string> { "admob.show", "tencent.show", "admob.loadInterstitial" }))
        << "Tencent held one already; AdMob, shown before, is asked to load";
    // Answering the load makes AdMob ready for the third show, after which Tencent, used up by the
    // second, is asked to load.
    admob->answerInterstitial(true);
    EXPECT_TRUE(turn->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    EXPECT_EQ(asked("show"), (std::vector<std::string> { "admob", "tencent", "admob" }));
    EXPECT_EQ(adstest::logged("tencent.loadInterstitial"), 1u);

    // asked() reads the whole log, so the shows of the pair must go before the three-network run
    // is compared.
    callLog().clear();
    auto three = strategy(5);
    for (int i = 0; i < 4; ++i) {
        // A show uses up readiness, so the networks are made ready again in each round and the
        // order depends on the rotation alone.
        admob->ready();
        tencent->ready();
        pangle->ready();
        EXPECT_TRUE(three->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    }
    EXPECT_EQ(asked("show"), (std::vector<std::string> { "tencent", "pangle", "admob", "tencent" }));
}

TEST_F(InTurnTest, AnAttemptThatShowsNothingStillMovesOnAndPreloadsTheNextNetwork)
{
    auto turn = strategy(3);
    // Holding an ad is enough to count as an attempt, unlike the empty case in the test above, so
    // the rotation advances although nothing can be shown.
    admob->holdsInterstitial = true;
    admob->canInterstialShow = false;
    EXPECT_FALSE(turn->showInterstitialAdAfterTimeLengthInViewController(nullptr)) << "held but not ready: nothing shown";
    EXPECT_EQ(turn->nextInterstitialAdType, 2);
    EXPECT_EQ(adstest::logged("tencent.loadInterstitial"), 1u);
}

TEST_F(InTurnTest, AppOpenAttemptsTakeTurnsAndTabletsSkipTencent)
{
    struct Case {
        int64_t type;
        bool tablet;
        std::vector<std::string> expected;
    };
    // On a tablet Tencent is passed over: type 5 alternates between Pangle and AdMob, and type 3
    // is left with AdMob each time.
    const std::vector<Case> cases = {
        { 5, false, { "pangle", "admob", "tencent", "pangle" } },
        { 5, true, { "pangle", "admob", "pangle", "admob" } },
        { 3, true, { "admob", "admob", "admob", "admob" } },
        { 3, false, { "tencent", "admob", "tencent", "admob" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.tablet ? " tablet" : " phone"));
        tov::Screen::main().configure(c.tablet ? tov::Screen::tablet() : tov::Screen::phone());
        callLog().clear();
        auto turn = strategy(c.type);
        // The scripted networks answer false here, so these turns follow attempts and not
        // successful presentations.
        for (int i = 0; i < 4; ++i)
            turn->tryToPresentAppOpenAd();
        EXPECT_EQ(asked("tryAppOpen"), c.expected);
    }
}

TEST_F(InTurnTest, TheBannerMovesOnAMinuteAfterItsLastDelivery)
{
    auto network = tov::View::create({ { 0, 0 }, { 320, 50 } });
    admob->showInBannerView(network);
    admob->isBannerViewLoaded = true;
    // Makes the later Tencent fetch deliver nil, which is needed to see that such a delivery does
    // not touch the time.
    tencent->isConfigureSetDone = false;
    // With 2 remembered, the pair starts on 1, the network whose banner is prepared above.
    ZKAdsStrategyContext::setLastInitBannerAdsType(2);
    auto turn = strategy(3);
    std::vector<std::shared_ptr<tov::View>> delivered;
    auto collect = [&](std::shared_ptr<tov::View> view) { delivered.push_back(view); };

    turn->fetchBannerViewInViewController(nullptr, collect);
    ASSERT_EQ(turn->nextBannerAdType, 1);
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(turn->lastFetchBannerViewTime);
    const double first = *turn->lastFetchBannerViewTime;

    advance(59);
    turn->fetchBannerViewInViewController(nullptr, collect);
    EXPECT_EQ(turn->nextBannerAdType, 1) << "59 s: the network stays";
    // The delivery at 59 s restarts the minute, so the move below comes 60 s after this one, 119 s
    // after the first.
    EXPECT_EQ(*turn->lastFetchBannerViewTime, first + 59);

    advance(60);
    turn->fetchBannerViewInViewController(nullptr, collect);
    EXPECT_EQ(turn->nextBannerAdType, 2) << "60 s: the next network is asked";
    EXPECT_FALSE(admob->isBannerViewLoaded) << "the old network's banner was removed";
    EXPECT_FALSE(admob->showBannerView);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_FALSE(delivered.back()) << "Tencent has not started: nil";
    EXPECT_EQ(*turn->lastFetchBannerViewTime, first + 59) << "a nil delivery leaves the time alone";
}

TEST_F(InTurnTest, SuccessiveScreensStartTheirBannersOnAlternatingNetworks)
{
    ZKAdsStrategyContext::setLastInitBannerAdsType(1);
    std::vector<int64_t> first;
    for (int i = 0; i < 3; ++i) {
        // The strategy is destroyed at the end of each round, so the alternation can come only
        // from the value kept in ZKAdsStrategyContext.
        auto turn = strategy(3);
        turn->fetchBannerViewInViewController(nullptr, [](std::shared_ptr<tov::View>) {});
        first.push_back(turn->nextBannerAdType);
    }
    EXPECT_EQ(first, (std::vector<int64_t> { 2, 1, 2 }));
}
