/*
 * Checks the strategies that use one network, chiefly how they request, size, deliver, replace and
 * remove banners. Banner requests go through the platform's ad clients, set to answer after 0.5 s,
 * while full-screen calls go to the scripted controllers. A fetch takes a screen and a completion,
 * and the fixture records each delivered view. Tests must put a delivered container into the
 * screen themselves, because later fetches and refreshes depend on whether the banner is on it.
 */
#include "ads/ZKAdsStrategyPureAdmobController.h"
#include "ads/ZKAdsStrategyPureBytedanceController.h"
#include "ads/ZKAdsStrategyPureTencentController.h"
#include "ads/tests/ZKAdsTestSupport.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

using adstest::logged;

namespace {

class SingleNetworkTest : public adstest::AdsTest {
protected:
    std::shared_ptr<tov::ViewController> screen = tov::ViewController::create();
    std::vector<std::shared_ptr<tov::View>> delivered;
    // Counts nil deliveries too, so a callback that hands nil can be told from no callback at all.
    int deliveries { 0 };

    // Runs the base setup first, because the device settings written there name only the network,
    // and the latencies have to be set after it.
    void SetUp() override
    {
        AdsTest::SetUp();
        frametest::setDeviceSettings({ { "network", "wifi" }, { "ad_tencent_latency", "0.5" }, { "ad_pangle_latency", "0.5" },
            { "ad_pangle_banner_zero_size", zeroSizePangle ? "true" : "false" } });
        screen->view()->setFrame({ { 0, 0 }, { 390, 844 } });
        tov::AdNetworkClient::shared(tov::AdNetworkKind::Tencent)->start("app", nullptr);
        tov::AdNetworkClient::shared(tov::AdNetworkKind::Pangle)->start("app", nullptr);
        // Lets the two clients finish starting, so that the 0.5 s waits in the tests measure only
        // banner loads.
        advance(0.5);
    }
    ZKAdsStrategyController::BannerCompletion collect()
    {
        // Captures the fixture, so strategies that keep the completion must not call it after the
        // test has ended.
        return [this](std::shared_ptr<tov::View> view) {
            ++deliveries;
            delivered.push_back(view);
        };
    }
    uint64_t bannerLoads(tov::AdNetworkKind network) { return tov::AdNetworkClient::shared(network)->loadCount(); }

    bool zeroSizePangle { false };
};

class ZeroSizePangleTest : public SingleNetworkTest {
protected:
    // Set in the constructor because SetUp reads the flag when it writes the device settings; a
    // test body would come too late.
    ZeroSizePangleTest() { zeroSizePangle = true; }
};

}

TEST_F(SingleNetworkTest, BannersTakeTheHostWidthWithinTheDeviceLimit)
{
    struct Case {
        bool tablet;
        double width;
        tov::Size expected;
    };
    // Height is width divided by 6.4. A phone limits the width to 384 and a tablet to 576, so 390
    // becomes 384 by 60, while 500 on a tablet stays and gives 500 / 6.4 = 78.125.
    const Case cases[] = {
        { false, 390, { 384, 60 } },
        { false, 320, { 320, 50 } },
        { true, 768, { 576, 90 } },
        { true, 500, { 500, 78.125 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet " : "phone ") << c.width);
        tov::Screen::main().configure(c.tablet ? tov::Screen::tablet() : tov::Screen::phone());
        EXPECT_EQ(ZKAdsStrategyNetworkBannerController::bannerSizeForWidth(c.width), c.expected);
    }
}

TEST_F(SingleNetworkTest, ATencentBannerOnScreenIsKeptWhenTheScreenComesBack)
{
    auto strategy = ZKAdsStrategyPureTencentController::create();
    strategy->fetchBannerViewInViewController(screen, collect());
    EXPECT_EQ(deliveries, 0);
    advance(0.5);
    ASSERT_EQ(deliveries, 1);
    ASSERT_TRUE(delivered[0]);
    EXPECT_EQ(delivered[0]->frame().size, (tov::Size { 384, 60 }));
    EXPECT_EQ(tencent->fullAndBannerAdsSuccessCount, 1);
    // Puts the container on the screen, which is what makes the second fetch keep the banner.
    screen->view()->addSubview(delivered[0]);

    const uint64_t loads = bannerLoads(tov::AdNetworkKind::Tencent);
    strategy->fetchBannerViewInViewController(screen, collect());
    // Twice the load latency, so a second request would have been answered by now.
    advance(1);
    EXPECT_EQ(deliveries, 1) << "no callback";
    EXPECT_EQ(bannerLoads(tov::AdNetworkKind::Tencent), loads) << "no request";
}

TEST_F(SingleNetworkTest, ABannerReplacedWhileLoadingIsDroppedAndItsAnswerIgnored)
{
    auto strategy = ZKAdsStrategyPureTencentController::create();
    strategy->fetchBannerViewInViewController(screen, collect());
    auto first = strategy->bannerView;
    // The first banner would answer at 0.5 s. Its replacement, requested at 0.25 s, answers at
    // 0.75 s, so the two quarter-second steps below tell them apart.
    advance(0.25);
    strategy->fetchBannerViewInViewController(screen, collect());
    ASSERT_NE(strategy->bannerView, first);
    // Drops the test's own reference, so that it does not keep the replaced banner alive.
    first.reset();
    advance(0.25);
    EXPECT_EQ(deliveries, 0) << "the first banner's answer is ignored";
    advance(0.25);
    ASSERT_EQ(deliveries, 1);
    // What is delivered is a container, with the banner as its first subview.
    EXPECT_EQ(delivered[0]->subviews().front(), strategy->bannerView);
}

TEST_F(SingleNetworkTest, EachRefreshRefillsTheContainer)
{
    tov::UITestDriver driver;
    // The refresh test shows the screen in a window, unlike the tests that only build its view.
    driver.window().setRootViewController(screen);
    auto strategy = ZKAdsStrategyPureTencentController::create();
    strategy->fetchBannerViewInViewController(screen, collect());
    advance(0.5);
    ASSERT_EQ(deliveries, 1);
    screen->view()->addSubview(delivered[0]);
    // The second delivery comes from the 30 s refresh, without another fetch. The same banner
    // moves into the new container.
    advance(30);
    ASSERT_EQ(deliveries, 2);
    EXPECT_NE(delivered[1], delivered[0]) << "a new container";
    EXPECT_EQ(delivered[1]->subviews().front(), strategy->bannerView);
    // The screen puts each new container in place of the old one.
    delivered[0]->removeFromSuperview();
    screen->view()->addSubview(delivered[1]);
    advance(30);
    EXPECT_EQ(deliveries, 3);
    tov::Application::shared().reset();
}

TEST_F(SingleNetworkTest, TheFourthClickRemovesATencentBannerForGood)
{
    auto strategy = ZKAdsStrategyPureTencentController::create();
    strategy->fetchBannerViewInViewController(screen, collect());
    advance(0.5);
    ASSERT_EQ(deliveries, 1);
    screen->view()->addSubview(delivered[0]);
    // Keeps the banner alive, so its superview can still be read after the strategy lets go of it.
    auto banner = strategy->bannerView;
    for (int click = 1; click <= 3; ++click)
        banner->recordClick();
    EXPECT_EQ(banner->superview(), delivered[0]);
    banner->recordClick();
    EXPECT_FALSE(banner->superview());
    EXPECT_FALSE(strategy->bannerView);
    EXPECT_EQ(tencent->bannerAdClickCount, 4);

    strategy->fetchBannerViewInViewController(screen, collect());
    // The nil arrives without advancing the clock, so no load was waited for.
    ASSERT_EQ(deliveries, 2);
    EXPECT_FALSE(delivered[1]) << "later fetches hand nil";
}

TEST_F(SingleNetworkTest, APangleBannerWaitsForTheClientToStart)
{
    pangle->isConfigureSetDone = false;
    auto late = ZKAdsStrategyPureBytedanceController::create();
    late->fetchBannerViewInViewController(screen, collect());
    // The first check at 1.0 s and the second 2.0 s later put the final answer at 3.0 s, and this
    // stops just short of it.
    advance(2.99);
    EXPECT_EQ(deliveries, 0) << "waits 1.0 s, then 2.0 s more";
    advance(0.01);
    ASSERT_EQ(deliveries, 1);
    EXPECT_FALSE(delivered[0]) << "then hands nil";

    // Tencent plays no part here: Pangle is still marked as not started, gets started at 0.5 s, is
    // asked at the 1.0 s check and answers at 1.5 s. The count reaches 2 because the nil from the
    // first strategy is included.
    auto onTime = ZKAdsStrategyPureBytedanceController::create();
    onTime->fetchBannerViewInViewController(screen, collect());
    advance(0.5);
    pangle->isConfigureSetDone = true;
    advance(0.5);
    EXPECT_TRUE(onTime->bannerView) << "requested at 1.0 s once started";
    advance(0.5);
    ASSERT_EQ(deliveries, 2);
    EXPECT_TRUE(delivered[1]);
}

TEST_F(ZeroSizePangleTest, AZeroSizedPangleBannerIsWrappedAtTheRequestedSize)
{
    auto strategy = ZKAdsStrategyPureBytedanceController::create();
    strategy->fetchBannerViewInViewController(screen, collect());
    advance(0.5);
    ASSERT_EQ(deliveries, 1);
    ASSERT_TRUE(delivered[0]);
    EXPECT_EQ(delivered[0]->frame().size, (tov::Size { 384, 60 }));
    EXPECT_EQ(strategy->bannerView->frame().size, (tov::Size { 384, 60 })) << "the banner fills its container";
}

TEST_F(SingleNetworkTest, PangleFullScreenPreloadsWaitAMomentAdmobOnesDoNot)
{
    // The temporary strategy is gone after this statement, so both AdMob requests must have been
    // made during the call.
    ZKAdsStrategyPureAdmobController::create()->preloadFullscreenAds();
    EXPECT_EQ(logged("admob.loadInterstitial"), 1u);
    EXPECT_EQ(logged("admob.requestAppOpen"), 1u);

    auto strategy = ZKAdsStrategyPureBytedanceController::create();
    strategy->preloadFullscreenAds();
    // Together with the next step this places the Pangle requests at 0.75 s.
    advance(0.74);
    EXPECT_EQ(logged("pangle.loadInterstitial"), 0u);
    advance(0.01);
    EXPECT_EQ(logged("pangle.loadInterstitial"), 1u);
    EXPECT_EQ(logged("pangle.requestAppOpen"), 1u);
}
