// The three network controllers over the offline stand-in clients.

#include "ads/ZKAdmobAdvertiseController.h"
#include "ads/ZKAdsNotificationNames.h"
#include "ads/ZKAdsStrategyPureTencentController.h"
#include "ads/ZKBytedanceAdvertiseController.h"
#include "ads/ZKTencentAdvertiseController.h"
#include "ads/tests/ZKAdsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/FullScreenAd.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// Runs the shared controller instances against clients whose outcomes are set through device
// settings, on a clock that moves only when a test advances it. Ads are presented on `root`, where
// the helpers look for them. Load answers collect in `answers`, in order of arrival and whatever
// controller they came from, so a test that reads them by index clears the earlier ones first.
class NetworkControllersTest : public adstest::AdsTest {
protected:
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<tov::ViewController> root = tov::ViewController::create();
    std::vector<std::pair<bool, std::optional<tov::Error>>> answers;

    void SetUp() override
    {
        AdsTest::SetUp();
        // The controllers are process-wide, so counts, times and loaded ads of an earlier test
        // would otherwise carry over into this one.
        ZKAdvertiseController::resetSharedInstances();
        useSettings({});
        driver = std::make_unique<tov::UITestDriver>();
        driver->window().setRootViewController(root);
        // Makes the controller in the driver's window the one the environment names as topmost;
        // `adOnScreen` looks for presented ads on this same controller.
        environment->topMost = root;
    }
    void TearDown() override
    {
        // The driver and its window go first, then the application state, and the base fixture
        // last, the reverse of the order in SetUp.
        driver.reset();
        tov::Application::shared().reset();
        AdsTest::TearDown();
    }
    static void useSettings(std::map<std::string, std::string> values)
    {
        // `emplace` adds Wi-Fi only when the caller gave no network of its own. Passing an empty
        // map therefore leaves just that entry, which is how a test ends a failure it had set.
        values.emplace("network", "wifi");
        frametest::setDeviceSettings(values);
    }
    // Starts the controller and gives the clock one second to finish, as later loads need a
    // configured controller. T must be the class the shared instance really has, because the cast
    // isn't checked. The check is an EXPECT since an ASSERT can't be used in a function that
    // returns a value.
    template <typename T>
    std::shared_ptr<T> started(std::shared_ptr<ZKAdvertiseController> controller)
    {
        controller->initConfigureInfo();
        advance(1);
        EXPECT_TRUE(controller->isConfigureSetDone);
        return std::static_pointer_cast<T>(controller);
    }
    // The returned block holds a plain `this`, so it must not be called after the fixture is gone.
    ZKAdvertiseController::LoadCompletion record()
    {
        return [this](bool success, const std::optional<tov::Error>& error) { answers.emplace_back(success, error); };
    }
    static uint64_t loads(tov::AdNetworkKind network) { return tov::AdNetworkClient::shared(network)->loadCount(); }
    std::shared_ptr<tov::FullScreenAdViewController> adOnScreen() const
    {
        return std::dynamic_pointer_cast<tov::FullScreenAdViewController>(root->presentedViewController());
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. The loop runs
    // until idle so that work posted by the closing is done before the test looks at its effects.
    void closeAd()
    {
        auto screen = adOnScreen();
        ASSERT_TRUE(screen);
        screen->close();
        tov::RunLoop::main().runUntilIdle();
    }
    void writeIfAsked(const std::string& name)
    {
        tov::RunLoop::main().runUntilIdle();
        auto shot = driver->screenshot();
        ASSERT_FALSE(shot.isError());
        const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR");
        if (folder && *folder) {
            // Written anew each run: a writer never replaces an existing file.
            const std::string path = std::string(folder) + "/" + name + ".png";
            std::filesystem::remove(path);
            EXPECT_FALSE((*shot)->writePNG(path).isError()) << path;
        }
        // Kept whether or not a folder was given, because the pixel checks read this picture
        // rather than the file.
        lastShot = shot.releaseValue();
    }
    std::unique_ptr<tov::Snapshot> lastShot;
};

// Compares red, green and blue separately and ignores alpha. Channels of 0.50 and 0.52 match,
// while 0.50 and 0.54 don't.
bool near(tov::Color a, tov::Color b)
{
    return std::abs(a.redComponent() - b.redComponent()) < 0.03 && std::abs(a.greenComponent() - b.greenComponent()) < 0.03
        && std::abs(a.blueComponent() - b.blueComponent()) < 0.03;
}

}

TEST_F(NetworkControllersTest, AdmobBannerSizesFollowTheDeviceAndTheAnchoredSwitch)
{
    environment->configuration.shouldUseAnchoredAdaptiveBannerAd = false;
    auto phone = ZKAdmobAdvertiseController::create();
    for (int64_t orientation : { 1, 3 }) {
        environment->orientation = orientation;
        EXPECT_EQ(phone->bannerAdSize(), (tov::Size { 320, 50 })) << orientation;
    }
    useTablet();
    EXPECT_EQ(ZKAdmobAdvertiseController::create()->bannerAdSize(), (tov::Size { 728, 90 }));

    // Back to the phone screen. The controller made at the start now answers for the new settings,
    // so it works out the size at each call instead of keeping one.
    tov::Screen::main().configure(tov::Screen::phone());
    environment->orientation = 1;
    environment->configuration.shouldUseAnchoredAdaptiveBannerAd = true;
    root->view()->setFrame({ { 0, 0 }, { 390, 844 } });
    EXPECT_EQ(phone->bannerAdSize(), (tov::Size { 390, 50 }));
    auto narrow = tov::ViewController::create();
    // A width of 0 can't carry an adaptive banner, so the size falls back to 320 x 50 even with
    // the switch on.
    narrow->view()->setFrame({ { 0, 0 }, { 0, 844 } });
    environment->topMost = narrow;
    EXPECT_EQ(phone->bannerAdSize(), (tov::Size { 320, 50 })) << "no usable width: the fixed size";
}

TEST_F(NetworkControllersTest, AdmobAppOpenAdsAreShownWithinFourHoursAndRenewedAfterTwelve)
{
    // Puts the client's own expiry at 100000 s, far beyond the 12 h (43200 s) this test covers, so
    // that the controller's age limits decide the outcome.
    useSettings({ { "ad_admob_expiry_seconds", "100000" } });
    auto admob = started<ZKAdmobAdvertiseController>(ZKAdvertiseController::shareAdmobInstance());
    admob->requestAppOpenAdComplete(record());
    advance(1);
    ASSERT_TRUE(admob->canAppOpenAdShow);
    // With the second spent on loading this makes 1 + 14400 - 61 = 14340 s, which is 3 h 59 min
    // after the request.
    advance(4 * 3600 - 61);
    EXPECT_TRUE(admob->tryToPresentAppOpenAd()) << "3 h 59 min: shown";
    EXPECT_TRUE(adOnScreen());
    closeAd();

    admob->requestAppOpenAdComplete(record());
    advance(1);
    advance(4 * 3600);
    // Taken before the attempt, because the refused attempt itself starts the one extra load that
    // the count must show.
    const uint64_t before = loads(tov::AdNetworkKind::AdMob);
    EXPECT_FALSE(admob->tryToPresentAppOpenAd()) << "4 h: not shown";
    EXPECT_FALSE(adOnScreen());
    EXPECT_EQ(loads(tov::AdNetworkKind::AdMob), before + 1) << "a new one is requested";

    advance(1);
    advance(11 * 3600);
    answers.clear();
    // The ad is 11 h old: too old to be shown, but not yet old enough for this call to replace it.
    // It answers with success at once, without a load, so the clock needn't move before the answer
    // is read.
    admob->requestAppOpenAdIfNeededComplete(record());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first) << "11 h: kept";
    EXPECT_EQ(loads(tov::AdNetworkKind::AdMob), before + 1);
    advance(3600);
    admob->requestAppOpenAdIfNeededComplete(record());
    EXPECT_EQ(loads(tov::AdNetworkKind::AdMob), before + 2) << "12 h: asked for again";
}

// An app-open ad belongs to the orientation it was loaded in. When that no longer fits, the
// attempt returns true on the strength of a new load and presents the ad when it arrives, so a
// true result doesn't mean that an ad is on screen yet.
TEST_F(NetworkControllersTest, AnAdmobAppOpenAdLoadedInPortraitIsReplacedInLandscape)
{
    auto admob = started<ZKAdmobAdvertiseController>(ZKAdvertiseController::shareAdmobInstance());
    admob->requestAppOpenAdComplete(nullptr);
    advance(1);
    ASSERT_EQ(admob->currOpenAdOrientation, 1);
    environment->orientation = 3;
    EXPECT_TRUE(admob->tryToPresentAppOpenAd());
    EXPECT_FALSE(adOnScreen()) << "YES before anything shows";
    advance(1);
    EXPECT_TRUE(adOnScreen()) << "the new ad shows once loaded";
    EXPECT_EQ(admob->currOpenAdOrientation, 3);
}

TEST_F(NetworkControllersTest, AdmobInterstitialsAreRefusedWhileOneIsOnScreenAndAFailedReloadFreesTheNext)
{
    auto admob = started<ZKAdmobAdvertiseController>(ZKAdvertiseController::shareAdmobInstance());
    admob->loadInterstitialComplete(record());
    advance(1);
    ASSERT_TRUE(admob->canInterstialShow);
    ASSERT_TRUE(admob->showInterstitial(nullptr));
    answers.clear();
    admob->loadInterstitialComplete(record());
    // The refusal comes within the call, with false and no error, so a caller can tell it from a
    // failed load, which carries one.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_FALSE(answers[0].second) << "refused without an error";
    closeAd();

    admob->loadInterstitialComplete(nullptr);
    advance(1);
    ASSERT_TRUE(admob->canInterstialShow);
    // The orientation reload of a ready interstitial fails.
    useSettings({ { "ad_admob_interstitial_outcome", "fail" } });
    // Reloading while an ad is ready puts that ad at stake: when the reload fails, the controller
    // has nothing left to show. The load after it must then start afresh instead of being refused
    // as a repeat.
    admob->loadInterstitialComplete(nullptr);
    advance(1);
    EXPECT_FALSE(admob->interstitialLoadingState()) << "the kept ad is dropped with the failure";
    useSettings({});
    answers.clear();
    admob->loadInterstitialComplete(record());
    advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first) << "the next preload is free to load";
    EXPECT_TRUE(admob->showInterstitial(nullptr));
}

// Orientations 1 and 2 use the portrait slots, 3 and 4 the landscape ones. Each turn of the loop
// requests again, so the slot is chosen per request and not once at start.
TEST_F(NetworkControllersTest, PangleUsesTheLandscapeSlotsOnlyInLandscape)
{
    auto pangle = started<ZKBytedanceAdvertiseController>(ZKAdvertiseController::shareBytedanceInstance());
    const std::pair<int64_t, const char*> cases[] = {
        { 1, "pangle-interstitial" },
        { 2, "pangle-interstitial" },
        { 3, "pangle-interstitial-landscape" },
        { 4, "pangle-interstitial-landscape" },
    };
    for (const auto& [orientation, slot] : cases) {
        SCOPED_TRACE(orientation);
        environment->orientation = orientation;
        pangle->loadInterstitialComplete(nullptr);
        advance(1);
        ASSERT_TRUE(pangle->interstitial);
        EXPECT_EQ(pangle->interstitial->unitID(), slot);
        pangle->requestAppOpenAdComplete(nullptr);
        // The splash object exists as soon as the request returns, so its slot can be read without
        // moving the clock.
        ASSERT_TRUE(pangle->splashAd);
        EXPECT_EQ(pangle->splashAd->unitID(), orientation >= 3 ? "pangle-splash-landscape" : "pangle-splash");
    }
}

// One failed splash and one failed interstitial add up to the two failures that post the error.
// The failing outcome applies to ad loads only: the controller still starts, as `started` checks.
TEST_F(NetworkControllersTest, PangleFailuresOfEitherKindShareOneCount)
{
    int posted = 0;
    auto token = tov::NotificationCenter::defaultCenter()->addObserverForName(ZKAdsNotificationNames::kAdvertisingModuleErrorDetected,
        nullptr, [&](const tov::Notification&) { ++posted; });
    useSettings({ { "ad_pangle_outcome", "fail" } });
    auto pangle = started<ZKBytedanceAdvertiseController>(ZKAdvertiseController::shareBytedanceInstance());
    pangle->requestAppOpenAdComplete(record());
    advance(1);
    EXPECT_EQ(posted, 0);
    pangle->loadInterstitialComplete(record());
    advance(1);
    EXPECT_EQ(posted, 1) << "the second failure, of another kind, posts";
    EXPECT_TRUE(pangle->isCurrentAdvertisingAbnormal());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].second) << "a failure carries its error";
    pangle->requestAppOpenAdComplete(nullptr);
    advance(1);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(pangle->splashAd) << "a failed splash is dropped";
}

// An observer of the dismissal may read the last interstitial time, so the controller has to write
// it before it posts. The block copies the value at the moment of posting, which a check after the
// closing couldn't tell apart from a later write.
TEST_F(NetworkControllersTest, PangleWritesTheInterstitialTimeAtWillCloseAndPostsAtDidClose)
{
    auto pangle = started<ZKBytedanceAdvertiseController>(ZKAdvertiseController::shareBytedanceInstance());
    std::optional<double> timeWhenPosted;
    bool posted = false;
    auto token = tov::NotificationCenter::defaultCenter()->addObserverForName(ZKAdsNotificationNames::kInterstitialDidDismiss, nullptr,
        [&](const tov::Notification&) {
            posted = true;
            timeWhenPosted = pangle->lastPresentInterstitialTime;
        });
    pangle->loadInterstitialComplete(nullptr);
    advance(1);
    ASSERT_TRUE(pangle->showInterstitial(nullptr));
    // Twenty seconds on screen keep the showing and the closing time apart, so the comparison
    // below proves that the closing time is the one stored.
    advance(20);
    const double closedAt = tov::RunLoop::main().now();
    closeAd();
    EXPECT_TRUE(posted);
    ASSERT_TRUE(timeWhenPosted);
    EXPECT_EQ(*timeWhenPosted, closedAt);
    EXPECT_FALSE(pangle->interstitialLoadingState());
}

// A new request makes the controller not ready at once, although the previous video had loaded.
// Until the new one arrives, showing fails and a further load is answered with false within the
// call.
TEST_F(NetworkControllersTest, AReRequestAfterAReadyVideoNeverPresentsTheUndownloadedOne)
{
    auto pangle = started<ZKBytedanceAdvertiseController>(ZKAdvertiseController::shareBytedanceInstance());
    pangle->loadInterstitialComplete(nullptr);
    advance(1);
    ASSERT_TRUE(pangle->canInterstialShow);
    pangle->loadInterstitialComplete(record());
    EXPECT_FALSE(pangle->canInterstialShow) << "the flag speaks of the new request";
    EXPECT_FALSE(pangle->showInterstitial(nullptr));
    EXPECT_FALSE(adOnScreen());
    answers.clear();
    pangle->loadInterstitialComplete(record());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first) << "no second load while one is in flight";
    advance(1);
    EXPECT_TRUE(pangle->showInterstitial(nullptr));
}

// On a tablet the app-open request is refused before it reaches the client, so the load count
// stays the same. The interstitial path has no such condition.
TEST_F(NetworkControllersTest, TencentServesNoAppOpenAdsOnATabletButInterstitialsStillLoad)
{
    useTablet();
    auto tencent = started<ZKTencentAdvertiseController>(ZKAdvertiseController::shareTencentInstance());
    const uint64_t before = loads(tov::AdNetworkKind::Tencent);
    tencent->requestAppOpenAdComplete(record());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_EQ(loads(tov::AdNetworkKind::Tencent), before);
    tencent->loadInterstitialComplete(record());
    advance(1);
    EXPECT_TRUE(tencent->canInterstialShow);
}

TEST_F(NetworkControllersTest, TencentDisplayTypesChooseTheFullScreenOrThePopUpForm)
{
    auto tencent = started<ZKTencentAdvertiseController>(ZKAdvertiseController::shareTencentInstance());
    const tov::Color green = tov::adNetworkColor(tov::AdNetworkKind::Tencent);
    struct Case {
        int64_t type;
        tov::FullScreenAdViewController::Form form;
        const char* shot;
    };
    const Case cases[] = {
        { 1, tov::FullScreenAdViewController::Form::FullScreen, "tencent-interstitial-full-screen" },
        { 2, tov::FullScreenAdViewController::Form::Card, "tencent-interstitial-pop-up" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        environment->configuration.tencentInterstitialAdDisplayType = c.type;
        tencent->loadInterstitialComplete(nullptr);
        advance(1);
        ASSERT_TRUE(tencent->showInterstitial(nullptr));
        auto screen = adOnScreen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->form(), c.form);
        writeIfAsked(c.shot);
        // A point 5 from the left edge lies inside a full-screen ad but outside the card, so its
        // colour tells the two forms apart. The middle has the network's colour in both.
        const tov::Color corner = lastShot->colorAt({ 5, 200 });
        const tov::Color middle = lastShot->colorAt({ 195, 300 });
        EXPECT_TRUE(near(middle, green)) << "the network's colour in the middle";
        EXPECT_EQ(near(corner, green), c.form == tov::FullScreenAdViewController::Form::FullScreen)
            << "the pop-up leaves the dimmed screen at the edge";
        // The ad must be gone before the next turn, which presents its own and looks for it in the
        // same place.
        closeAd();
    }
}

TEST_F(NetworkControllersTest, ARefusedTencentAppIDRefusesEveryLoadAndBanner)
{
    environment->configuration.tencentGDTMobSDKAppId.clear();
    auto tencent = ZKAdvertiseController::shareTencentInstance();
    // Starts as true, so that the false checked below can only come from the completion, which has
    // to run within the call.
    bool answer = true;
    tencent->initConfigureInfoWithCompletion([&answer](bool started) { answer = started; });
    EXPECT_FALSE(answer);
    advance(2);
    EXPECT_FALSE(tencent->isConfigureSetDone);
    tencent->loadInterstitialComplete(record());
    tencent->requestAppOpenAdComplete(record());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_FALSE(answers[1].first);
    std::vector<std::shared_ptr<tov::View>> banners;
    // The caller still gets exactly one answer, a null view, so a screen that waits for its banner
    // isn't left without a reply.
    ZKAdsStrategyPureTencentController::create()->fetchBannerViewInViewController(root,
        [&banners](std::shared_ptr<tov::View> view) { banners.push_back(view); });
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_FALSE(banners[0]);
}

// Once the 60 s of validity are over, the attempt returns false and starts a load by itself. A
// second later the next attempt can show the new splash without a separate request.
TEST_F(NetworkControllersTest, ATencentSplashNoLongerValidIsAskedForAgain)
{
    useSettings({ { "ad_tencent_expiry_seconds", "60" } });
    auto tencent = started<ZKTencentAdvertiseController>(ZKAdvertiseController::shareTencentInstance());
    tencent->requestAppOpenAdComplete(nullptr);
    advance(1);
    ASSERT_TRUE(tencent->canAppOpenAdShow);
    advance(60);
    const uint64_t before = loads(tov::AdNetworkKind::Tencent);
    EXPECT_FALSE(tencent->tryToPresentAppOpenAd());
    EXPECT_EQ(loads(tov::AdNetworkKind::Tencent), before + 1);
    advance(1);
    EXPECT_TRUE(tencent->tryToPresentAppOpenAd());
    EXPECT_TRUE(adOnScreen());
}

// The ad stays up for 50 s, so a gap counted from the showing would be over 25 s after the
// closing. The gate is still closed 75 s after it and opens by 76 s, as the interval has to be
// exceeded.
TEST_F(NetworkControllersTest, TheTencentInterstitialGapCountsFromTheDismissal)
{
    environment->configuration.timeIntervalBetweenBrimvaleInterstitials = 75;
    auto tencent = started<ZKTencentAdvertiseController>(ZKAdvertiseController::shareTencentInstance());
    tencent->loadInterstitialComplete(nullptr);
    advance(1);
    ASSERT_TRUE(tencent->showInterstitial(nullptr));
    advance(50);
    const double closedAt = tov::RunLoop::main().now();
    closeAd();
    ASSERT_TRUE(tencent->lastPresentInterstitialTime);
    EXPECT_EQ(*tencent->lastPresentInterstitialTime, closedAt);
    advance(75);
    EXPECT_FALSE(tencent->isTimeIntervalValidateForBrimvaleInterstitialPresent()) << "75 s after the dismissal";
    advance(1);
    EXPECT_TRUE(tencent->isTimeIntervalValidateForBrimvaleInterstitialPresent());
}

// The setting holds back ad loads, not the start of the controllers. With nothing loaded, AdMob
// and Tencent return false at once. Pangle presents its splash ahead of the load and takes it down
// after 3.0 s, while a Tencent splash request gives up after 5.0 s with an error.
TEST_F(NetworkControllersTest, NetworksThatNeverAnswerNeverMakeAnAppOpenAttemptWait)
{
    useSettings({ { "ad_admob_outcome", "never" }, { "ad_pangle_outcome", "never" }, { "ad_tencent_outcome", "never" } });
    auto admob = started<ZKAdmobAdvertiseController>(ZKAdvertiseController::shareAdmobInstance());
    auto pangle = started<ZKBytedanceAdvertiseController>(ZKAdvertiseController::shareBytedanceInstance());
    auto tencent = started<ZKTencentAdvertiseController>(ZKAdvertiseController::shareTencentInstance());
    EXPECT_FALSE(admob->tryToPresentAppOpenAd());
    EXPECT_FALSE(tencent->tryToPresentAppOpenAd());

    int closed = 0;
    auto token = tov::NotificationCenter::defaultCenter()->addObserverForName(ZKAdsNotificationNames::kAppOpenAdsDidDismiss, nullptr,
        [&](const tov::Notification&) { ++closed; });
    pangle->requestAppOpenAdComplete(nullptr);
    EXPECT_TRUE(pangle->tryToPresentAppOpenAd()) << "Pangle shows its splash before the load";
    advance(2.9);
    EXPECT_EQ(closed, 0);
    advance(0.1);
    EXPECT_EQ(closed, 1) << "closes after 3.0 s";
    EXPECT_FALSE(adOnScreen());

    tencent->requestAppOpenAdComplete(record());
    advance(4.9);
    // Of the requests made here this is the only one that records, so the list stays empty until
    // Tencent's own limit runs out.
    EXPECT_TRUE(answers.empty());
    advance(0.1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first) << "the Tencent splash request fails after 5.0 s";
    EXPECT_TRUE(answers[0].second);
}
