/*
 * Drives strategies through load errors, interstitial gates and a full-screen ad on top, using
 * scripted networks and a virtual clock. A preload leaves a completion in the scripted controller,
 * the test answers it, and the strategy reacts by changing its retry count and timer. Advancing
 * the clock then fires the timer, which loads again or hands over to another network. The tests
 * check the log as well as the return values, because a refusal before the network is asked
 * differs from a refusal by the network.
 */
#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyInTurnAdmobTencentAdController.h"
#include "ads/ZKAdsStrategyPureAdmobController.h"
#include "ads/tests/ZKAdsTestSupport.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

using adstest::AdsTest;
using adstest::logged;

namespace {

using ZKAdsStrategyControllerTest = AdsTest;

// A full-screen ad's screen, as the networks show them.
class AdScreen : public tov::ViewController {
public:
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    static std::shared_ptr<AdScreen> create() { return std::shared_ptr<AdScreen>(new AdScreen()); }
    bool isFullScreenAdController() const override { return true; }

private:
    AdScreen() = default;
};

}

TEST_F(ZKAdsStrategyControllerTest, ErrorsRetryTheSameNetworkOnceThenGiveUpWithoutAnOwner)
{
    auto strategy = ZKAdsStrategyPureAdmobController::create();
    strategy->preloadInterstitialIfNeeded();
    admob->answerInterstitial(false);
    ASSERT_TRUE(strategy->interstitialErrorRetryTimer);
    EXPECT_EQ(strategy->interstitialErrorRetryTimer->timeInterval(), 10.0);
    // The count goes up when the error arrives, not when the retry runs.
    EXPECT_EQ(strategy->retryLoadInterstitialCount, 1);

    // The two steps enclose the 10 s interval: nothing at 9.9 s, the retry at 10.0 s.
    advance(9.9);
    EXPECT_EQ(logged("admob.loadInterstitial"), 1u);
    advance(0.1);
    EXPECT_EQ(logged("admob.loadInterstitial"), 2u) << "the same network loads again";

    admob->answerInterstitial(false);
    EXPECT_EQ(strategy->retryLoadInterstitialCount, 2);
    // With the count at 2 the wait ends in a handover instead of a reload, and a strategy created
    // on its own has nobody to hand over to.
    advance(10);
    EXPECT_EQ(logged("admob.loadInterstitial"), 2u) << "no owner to hand over to";
    EXPECT_EQ(strategy->retryLoadInterstitialCount, 2);

    // An explicit preload still reaches the network after the retries are used up; the count
    // limits only what errors schedule.
    strategy->preloadInterstitialIfNeeded();
    admob->answerInterstitial(false);
    EXPECT_FALSE(strategy->interstitialErrorRetryTimer) << "a third error schedules nothing";

    strategy->preloadInterstitialIfNeeded();
    admob->answerInterstitial(true);
    EXPECT_EQ(strategy->retryLoadInterstitialCount, 0);
}

TEST_F(ZKAdsStrategyControllerTest, AnErrorWhileATimerPendsNeverLeavesTwoTimers)
{
    auto strategy = ZKAdsStrategyPureAdmobController::create();
    strategy->preloadInterstitialIfNeeded();
    // The first load is unanswered and nothing is held, so this asks a second time and two
    // completions are pending. Their two errors arrive without any time between them.
    strategy->preloadInterstitialIfNeeded();
    admob->answerInterstitial(false);
    // Holds the first timer so that its validity can be checked once the strategy has replaced it.
    auto first = strategy->interstitialErrorRetryTimer;
    admob->answerInterstitial(false);
    ASSERT_TRUE(strategy->interstitialErrorRetryTimer);
    EXPECT_FALSE(first->isValid()) << "the pending timer is cancelled";
    EXPECT_EQ(strategy->retryLoadInterstitialCount, 2);
    advance(10);
    // The two logged loads are the two explicit preloads above, so neither timer added one.
    EXPECT_EQ(logged("admob.loadInterstitial"), 2u) << "count 2 without an owner: nothing loads";
}

TEST_F(ZKAdsStrategyControllerTest, AppOpenErrorsRetryWithTheirOwnCount)
{
    auto strategy = ZKAdsStrategyPureAdmobController::create();
    strategy->preloadAppOpenAdIfNeeded();
    // Copied out of the list, since the retry appends another completion there and back() would
    // then mean that one.
    auto completion = admob->appOpenLoads.back();
    completion(false, adstest::loadError());
    EXPECT_EQ(strategy->retryLoadAppOpenAdCount, 1);
    EXPECT_EQ(strategy->retryLoadInterstitialCount, 0);
    advance(10);
    EXPECT_EQ(logged("admob.requestAppOpenIfNeeded"), 1u);
    // A refused load (no error) starts nothing.
    admob->appOpenLoads.back()(false, std::nullopt);
    EXPECT_FALSE(strategy->appOpenAdErrorRetryTimer);
}

TEST_F(ZKAdsStrategyControllerTest, TheSecondErrorOfARotatingMemberHandsOverToTheNextNetwork)
{
    auto strategy = std::static_pointer_cast<ZKAdsStrategyInTurnAdmobTencentAdController>(ZKAdsStrategyContext::adsStrategyControllerForType(3));
    strategy->initConfigureInfo();
    strategy->preloadInterstitialIfNeeded();
    admob->answerInterstitial(false);
    advance(10);
    admob->answerInterstitial(false);
    auto member = strategy->admobAdController;
    EXPECT_EQ(member->retryLoadInterstitialCount, 2);
    // The second error alone does not rotate. The change to Tencent waits for the 10 s timer.
    EXPECT_EQ(strategy->nextInterstitialAdType, 1);
    EXPECT_EQ(logged("tencent.loadInterstitial"), 0u);
    advance(10);
    EXPECT_EQ(strategy->nextInterstitialAdType, 2) << "the interstitial network is Tencent";
    EXPECT_EQ(logged("tencent.loadInterstitial"), 1u) << "and Tencent preloads";
    // The handover leaves AdMob's count at 1 rather than 0, so a single further error would bring
    // it to 2 again.
    EXPECT_EQ(member->retryLoadInterstitialCount, 1);
}

TEST_F(ZKAdsStrategyControllerTest, TheInterstitialRuleShowsOnlyWhatTheNetworkReallyPresents)
{
    auto strategy = ZKAdsStrategyPureAdmobController::create();
    bool hookAsked = false;
    environment->configuration.shouldShowInterstitialAdBlock = [&] {
        hookAsked = true;
        return true;
    };
    // Nothing held: NO before any gate is read.
    admob->lastPresentInterstitialTime = tov::RunLoop::main().now();
    EXPECT_FALSE(strategy->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    EXPECT_FALSE(hookAsked);
    EXPECT_EQ(logged("admob.show"), 0u);

    admob->ready();
    EXPECT_FALSE(strategy->showInterstitialAdAfterTimeLengthInViewController(nullptr)) << "the time gate is closed";
    EXPECT_EQ(logged("admob.show"), 0u);

    // The hook that answers true is still installed and the time gate has opened by now, so the
    // network is reached and its own refusal decides.
    advance(76);
    admob->presents = false;
    EXPECT_FALSE(strategy->showInterstitialAdAfterTimeLengthInViewController(nullptr)) << "the network declined (alert on top)";
    EXPECT_EQ(logged("admob.show"), 1u);

    environment->configuration.shouldShowInterstitialAdBlock = [] { return false; };
    // The declined show left canInterstialShow set, so the ad is still ready and needs no second
    // ready().
    admob->presents = true;
    EXPECT_FALSE(strategy->showInterstitialAdAfterTimeLengthInViewController(nullptr)) << "the hub's hook vetoes";
    environment->configuration.shouldShowInterstitialAdBlock = nullptr;
    EXPECT_TRUE(strategy->showInterstitialAdAfterTimeLengthInViewController(nullptr));
}

TEST_F(ZKAdsStrategyControllerTest, AnAdScreenOnTopBlocksAppOpenAdsWithoutRequestOrRotation)
{
    tov::UITestDriver driver;
    auto root = tov::NavigationController::create(tov::ViewController::create());
    driver.window().setRootViewController(root);
    ZKWindowRoot::setDelegateWindowProvider(nullptr);
    auto strategy = std::static_pointer_cast<ZKAdsStrategyInTurnAdmobTencentAdController>(ZKAdsStrategyContext::adsStrategyControllerForType(3));
    EXPECT_FALSE(strategy->isTopMostZKAdViewController());

    root->presentViewController(AdScreen::create(), false);
    // Lets the presentation finish before the top screen is looked up.
    tov::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(strategy->isTopMostZKAdViewController());
    const int64_t before = strategy->nextAppOpenAdType;
    EXPECT_FALSE(strategy->tryToPresentAppOpenAd());
    EXPECT_EQ(strategy->nextAppOpenAdType, before) << "no rotation";
    EXPECT_TRUE(adstest::callLog().empty()) << "nothing requested";

    auto single = ZKAdsStrategyPureAdmobController::create();
    EXPECT_FALSE(single->tryToPresentAppOpenAd());
    EXPECT_EQ(logged("admob.tryAppOpen"), 0u);

    root->dismissViewController(false);
    tov::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(single->isTopMostZKAdViewController());
    // The application object is shared between tests and the fixture's TearDown does not reset it,
    // so a test that opens a window does so itself.
    tov::Application::shared().reset();
}
