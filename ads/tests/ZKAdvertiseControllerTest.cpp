/*
 * Checks rules the network controllers share: the time gates between full-screen ads, the click
 * limit, the failure count that marks a network abnormal, and the handover of one banner container
 * between screens. The tests set the controllers' public counters and last-shown times directly,
 * then read the answers. The last test creates its own AdMob controller; the others use the
 * fixture's. Failures are announced through the process-wide default notification centre.
 */
#include "ads/ZKAdmobAdvertiseController.h"
#include "ads/ZKAdsNotificationNames.h"
#include "ads/tests/ZKAdsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

using adstest::AdsTest;

namespace {

using ZKAdvertiseControllerTest = AdsTest;

}

// A gate opens only once more than its interval has passed: with an interval of 75, 75 s is too
// soon and 75.5 s is enough. Settings below a floor are raised, to 45 for interstitials and to 20
// for app-open ads. Both gates look at both kinds of ad, so 20 s after an app-open ad the
// interstitial gate is closed too.
TEST_F(ZKAdvertiseControllerTest, TheTimeGatesKeepFullScreenAdsApart)
{
    struct Case {
        const char* what;
        int64_t interstitialInterval;
        int64_t openAdInterval;
        std::optional<double> sinceInterstitial;
        std::optional<double> sinceOpenAd;
        bool interstitialGate;
        bool openAdGate;
    };
    const Case cases[] = {
        { "nothing shown yet", 75, 20, std::nullopt, std::nullopt, true, true },
        { "75 s after an interstitial", 75, 20, 75, std::nullopt, false, true },
        { "75.5 s after an interstitial", 75, 20, 75.5, std::nullopt, true, true },
        { "I = 30 acts as 45: 45 s", 30, 20, 45, std::nullopt, false, true },
        { "I = 30 acts as 45: 45.5 s", 30, 20, 45.5, std::nullopt, true, true },
        { "O = 10 acts as 20: 20 s after an app-open ad", 75, 10, std::nullopt, 20, false, false },
        { "O = 10 acts as 20: 20.5 s after an app-open ad", 75, 10, std::nullopt, 20.5, true, true },
        { "O = 10 acts as 20: 20 s after an interstitial", 75, 10, 20, std::nullopt, false, false },
        { "O = 10 acts as 20: 20.5 s after an interstitial", 75, 10, 20.5, std::nullopt, false, true },
    };
    advance(1000);
    const double now = tov::RunLoop::main().now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        environment->configuration.timeIntervalBetweenBrimvaleInterstitials = c.interstitialInterval;
        environment->configuration.timeIntervalForOpenAd = c.openAdInterval;
        // An empty time stands for a kind that was never shown, which holds neither gate closed.
        admob->lastPresentInterstitialTime = c.sinceInterstitial ? std::optional<double>(now - *c.sinceInterstitial) : std::nullopt;
        admob->lastPresentOpenAdTime = c.sinceOpenAd ? std::optional<double>(now - *c.sinceOpenAd) : std::nullopt;
        EXPECT_EQ(admob->isTimeIntervalValidateForBrimvaleInterstitialPresent(), c.interstitialGate);
        EXPECT_EQ(admob->isTimeIntervalSuitableForOpenAdPresent(), c.openAdGate);
    }
}

// The limit is on the sum of the three counters: 1 + 1 + 1 passes, and one more click of any kind
// makes 4 and trips it.
TEST_F(ZKAdvertiseControllerTest, TheFourthClickOfAnyKindTripsTheClickGuard)
{
    admob->bannerAdClickCount = 1;
    admob->interstitialClickCount = 1;
    admob->appOpenAdClickCount = 1;
    EXPECT_FALSE(admob->isClickCountTooMany()) << "three clicks leave loads allowed";
    for (int64_t* counter : { &admob->bannerAdClickCount, &admob->interstitialClickCount, &admob->appOpenAdClickCount }) {
        ++*counter;
        EXPECT_TRUE(admob->isClickCountTooMany());
        // Takes the click back, so that the next counter is also tried from a total of three.
        --*counter;
    }
}

TEST_F(ZKAdvertiseControllerTest, TwoFailuresWithoutASuccessMakeTheNetworkAbnormalAndPostOnce)
{
    int posted = 0;
    auto token = std::make_shared<int>();
    tov::NotificationCenter::defaultCenter()->addObserver(token, ZKAdsNotificationNames::kAdvertisingModuleErrorDetected, nullptr,
        [&](const tov::Notification&) { ++posted; });

    pangle->fail();
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(pangle->isCurrentAdvertisingAbnormal());
    pangle->fail();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(pangle->isCurrentAdvertisingAbnormal());
    pangle->fail();
    pangle->fail();
    EXPECT_EQ(posted, 1) << "later failures post nothing";

    // A success doesn't reset the failure count: the second failure still posts, but the network
    // counts as normal because it has succeeded once.
    tencent->succeed();
    tencent->fail();
    EXPECT_EQ(posted, 1);
    tencent->fail();
    EXPECT_EQ(posted, 2) << "the second failure posts even after a success";
    EXPECT_FALSE(tencent->isCurrentAdvertisingAbnormal()) << "but one success keeps it normal";
    // The block writes to a local counter, so it must be unregistered before the test returns.
    tov::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(ZKAdvertiseControllerTest, TheLoadedBannerGoesToTheScreenThatAskedLast)
{
    auto first = tov::View::create({ { 0, 0 }, { 390, 800 } });
    auto second = tov::View::create({ { 0, 0 }, { 390, 800 } });
    auto network = tov::View::create({ { 0, 0 }, { 320, 50 } });
    admob->showInBannerView(network);
    admob->isBannerViewLoaded = true;

    std::shared_ptr<tov::View> toFirst;
    admob->fetchBannerViewInViewController(nullptr, [&](std::shared_ptr<tov::View> view) {
        toFirst = view;
        first->addSubview(view);
    });
    ASSERT_EQ(toFirst, admob->showBannerView);
    EXPECT_EQ(toFirst->frame().size, (tov::Size { 320, 50 }));
    EXPECT_EQ(toFirst->autoresizingMask, tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin);

    std::shared_ptr<tov::View> toSecond;
    admob->fetchBannerViewInViewController(nullptr, [&](std::shared_ptr<tov::View> view) {
        toSecond = view;
        second->addSubview(view);
    });
    // Adding the container to a second parent takes it out of the first, so a screen can't count
    // on keeping a banner it was given.
    EXPECT_EQ(toSecond, toFirst) << "the same container, at once";
    EXPECT_EQ(toFirst->superview(), second);
    EXPECT_TRUE(first->subviews().empty()) << "the first screen lost it";
}

TEST_F(ZKAdvertiseControllerTest, WithoutAHouseImageNameTheHouseBannerIsNull)
{
    auto real = ZKAdmobAdvertiseController::create();
    environment->connected = false;
    environment->configuration.customBannerAdImageName.clear();
    int calls = 0;
    // Starts as a real view, so that a null afterwards can only have come from the callback.
    std::shared_ptr<tov::View> delivered = tov::View::create();
    real->fetchBannerViewInViewController(nullptr, [&](std::shared_ptr<tov::View> view) {
        ++calls;
        delivered = view;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(real->customBannerSuperView);
}
