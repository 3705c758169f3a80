// The settings hub's side of the ad layer: the fallback to another strategy type after
// repeated failures, and the reload when the scene turns.

#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyInTurnAdmobTencentAdController.h"
#include "ads/ZKAdsStrategyInTurnAdmobTxBdController.h"
#include "ads/ZKAdsStrategyPureTencentController.h"
#include "ads/tests/ZKAdsTestSupport.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "platform/ui/WindowScene.h"

#include <typeinfo>

using adstest::logged;

namespace {

// The hub is created after the base fixture has installed the scripted networks and the log, and
// the fixture's reference is released before those are taken away again.
class HubFallbackTest : public adstest::AdsTest {
protected:
    std::shared_ptr<ZKSettingsConfig> hub;

    void SetUp() override
    {
        AdsTest::SetUp();
        hub = ZKSettingsConfig::create();
        hub->internetConnected = true;
    }
    void TearDown() override
    {
        hub.reset();
        AdsTest::TearDown();
    }
};

}

TEST_F(HubFallbackTest, AnAbnormalNetworkMovesTheHubToTheSuggestedStrategy)
{
    struct Case {
        int64_t type;
        std::shared_ptr<adstest::ScriptedController> failing;
        int64_t expected;
    };
    // In the first row a strategy of type 5 loses Pangle and becomes type 3. The second row fails
    // Pangle under type 3, which does not use it, and the third fails the one network of type 1,
    // so neither changes.
    const Case cases[] = {
        { 5, pangle, 3 },
        { 3, pangle, 3 },
        { 1, tencent, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " with " << c.failing->name << " abnormal");
        hub->strategyType = c.type;
        // Drops the strategy left by the previous row, so that `before` belongs to this row.
        hub->setAdsStrategyController(nullptr);
        auto before = hub->adsStrategyController();
        // The counts live in the scripted controllers, which the rows share. Without this reset
        // the two Pangle failures of the first row would still stand in the second.
        for (auto* controller : { admob.get(), tencent.get(), pangle.get() }) {
            controller->fullAdsContinuousFailedCount = 0;
            controller->fullAndBannerAdsSuccessCount = 0;
        }
        adstest::callLog().clear();
        c.failing->fail();
        c.failing->fail();
        EXPECT_EQ(hub->strategyType, c.expected);
        auto after = hub->adsStrategyController();
        if (c.expected == c.type) {
            EXPECT_EQ(after, before) << "the strategy is kept";
            EXPECT_TRUE(adstest::callLog().empty());
            continue;
        }
        // One row changes the type, so the class and the call log below are written out for type
        // 3. Another changing row would need expectations of its own.
        EXPECT_NE(after, before);
        EXPECT_EQ(typeid(*after), typeid(ZKAdsStrategyInTurnAdmobTencentAdController));
        EXPECT_EQ(adstest::callLog(), (std::vector<std::string> { "admob.start", "tencent.start" })) << "initConfigureInfo at once";
        advance(0.99);
        EXPECT_EQ(logged("admob.loadInterstitial"), 0u);
        advance(0.01);
        EXPECT_EQ(logged("admob.loadInterstitial"), 1u) << "the preload comes 1.0 s later";
    }
}

TEST_F(HubFallbackTest, ARetryPendingInTheDroppedStrategyNeverLoads)
{
    hub->strategyType = 5;
    auto dropped = std::static_pointer_cast<ZKAdsStrategyInTurnAdmobTxBdController>(hub->adsStrategyController());
    std::weak_ptr<ZKAdsStrategyController> weakDropped = dropped;
    dropped->initConfigureInfo();
    dropped->preloadInterstitialIfNeeded();
    // Type 5 starts its interstitials with Tencent, so this answer fails the first load and leaves
    // a 10 s retry pending in the Tencent member.
    tencent->answerInterstitial(false);
    ASSERT_TRUE(dropped->pureTencentAdController->interstitialErrorRetryTimer);
    // Keeps the member reachable after the switch, to see that its timer is gone. The strategy
    // itself is from here on held by the hub and no longer by the test.
    auto member = dropped->pureTencentAdController;
    dropped.reset();

    pangle->fail();
    pangle->fail();
    ASSERT_EQ(hub->strategyType, 3);
    EXPECT_FALSE(member->interstitialErrorRetryTimer);
    member.reset();
    EXPECT_TRUE(weakDropped.expired()) << "nothing pending keeps the dropped strategy alive";

    advance(1);
    ASSERT_EQ(logged("admob.loadInterstitial"), 1u);
    // A successful answer keeps the new strategy from retrying, so a second Tencent load in the
    // next 20 s could come only from the old 10 s timer.
    admob->answerInterstitial(true);
    advance(20);
    EXPECT_EQ(logged("tencent.loadInterstitial"), 1u) << "the dropped strategy's retry never loads";
}

TEST_F(HubFallbackTest, TurningTheSceneReloadsTheCurrentNetworksInterstitial)
{
    hub->strategyType = 0;
    auto scene = tov::WindowScene::create();
    scene->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, false);
    EXPECT_EQ(logged("admob.loadInterstitial"), 1u);
    hub->adsEnabled = false;
    scene->setInterfaceOrientation(tov::InterfaceOrientation::Portrait, false);
    // The log is not cleared between the two turns, so a count still at 1 means the second turn
    // added no load.
    EXPECT_EQ(logged("admob.loadInterstitial"), 1u) << "not while ads are disabled";
}
