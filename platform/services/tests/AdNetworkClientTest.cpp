/*
 * Drives ad loads, full-screen presentation, banners and splashes on simulated networks whose
 * outcome and delay come from device settings. A test sets those settings, starts the shared
 * client of a network, asks for an ad and then moves the main run loop by hand, since answers and
 * timers come due only as that loop advances. Results land in a captured variable or in a
 * recording delegate, whose list is compared as a whole so that order counts too. A client has to
 * be started before its loads can fill, and the fixture resets the shared application after each
 * test.
 */
#include "platform/services/AdNetworkClient.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ConsentInformation.h"
#include "platform/services/SplashAd.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Turns each callback into a short string in one list, so a test can check order, absence and
// repetition with a single comparison. A failure carries its numeric code after "fail:", so the
// cause is compared as well.
class RecordingAdDelegate : public FullScreenAdDelegate {
public:
    void adWillPresent(FullScreenAd&) override { calls.push_back("willPresent"); }
    void adDidRecordImpression(FullScreenAd&) override { calls.push_back("impression"); }
    void adDidRecordClick(FullScreenAd&) override { calls.push_back("click"); }
    void adDidFailToPresent(FullScreenAd&, const Error& error) override { calls.push_back("fail:" + std::to_string(error.code)); }
    void adDidEarnReward(FullScreenAd&) override { calls.push_back("reward"); }
    void adWillDismiss(FullScreenAd&) override { calls.push_back("willDismiss"); }
    void adDidDismiss(FullScreenAd&) override
    {
        // Recorded before the hook runs, because the hook may drop the last reference to the ad;
        // nothing here touches the ad afterwards.
        calls.push_back("didDismiss");
        if (onDismiss)
            onDismiss();
    }
    std::vector<std::string> calls;
    // Empty unless a test sets it. It runs inside the dismissal callback, which lets a test
    // release the ad at that very moment.
    std::function<void()> onDismiss;
};

class AdNetworkTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::setDeviceSettings({ { "network", "wifi" } });
        driver.window().setRootViewController(root);
    }
    void TearDown() override { Application::shared().reset(); }
    // Starts without a completion and reads the outcome from isStarted() instead. The start has to
    // finish within the one second advanced here, so a test that wants a longer latency on the
    // same network must set it after this call.
    std::shared_ptr<AdNetworkClient> startedClient(AdNetworkKind network)
    {
        auto client = AdNetworkClient::shared(network);
        client->start("app", nullptr);
        RunLoop::main().advance(1);
        EXPECT_TRUE(client->isStarted());
        return client;
    }
    // Makes an asynchronous load look synchronous: the callback fills a local variable while the
    // loop advances by one second. It suits only loads that answer within that second; tests for
    // silent networks call loadFullScreenAd() themselves.
    ErrorOr<std::shared_ptr<FullScreenAd>> load(AdNetworkClient& client, AdFormat format, const std::string& unit = "unit")
    {
        std::optional<ErrorOr<std::shared_ptr<FullScreenAd>>> result;
        client.loadFullScreenAd(format, unit, [&result](ErrorOr<std::shared_ptr<FullScreenAd>> ad) { result = std::move(ad); });
        RunLoop::main().advance(1);
        EXPECT_TRUE(result) << "a load always answers";
        // The expectation above does not stop the test, so a missing answer becomes a placeholder
        // error here rather than a read of an empty optional.
        return result ? std::move(*result) : ErrorOr<std::shared_ptr<FullScreenAd>>(Error::make("test", 0));
    }

    UITestDriver driver;
    // Tests present from this controller. It can be replaced along with the window's root, as one
    // splash test does after resetting the application.
    std::shared_ptr<ViewController> root = ViewController::create();
};

} // namespace

TEST_F(AdNetworkTest, StartsOnceAfterItsLatencyAndMayBeRetriedAfterAFailure)
{
    // With a latency of 2, both completions must still be silent at 1.9 s and both must have run
    // at 2.0 s.
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_pangle_start_fails", "1" }, { "ad_pangle_latency", "2" } });
    auto client = AdNetworkClient::shared(AdNetworkKind::Pangle);
    std::vector<bool> answers;
    client->start("app", [&answers](bool started) { answers.push_back(started); });
    // A second start while the first is pending is not dropped: its completion gets the same
    // answer, hence two false entries below.
    client->start("app", [&answers](bool started) { answers.push_back(started); });
    RunLoop::main().advance(1.9);
    EXPECT_TRUE(answers.empty());
    RunLoop::main().advance(0.1);
    EXPECT_EQ(answers, (std::vector { false, false }));

    // The new settings take the place of the old ones as a whole: the failure entry is gone, so
    // this start succeeds, and the network entry has to be given again.
    test::setDeviceSettings({ { "network", "wifi" } });
    client->start("app", [&answers](bool started) { answers.push_back(started); });
    RunLoop::main().advance(1);
    EXPECT_EQ(answers.back(), true);
    // Looking the network up again must give the same started state, as the client is shared per
    // network.
    EXPECT_TRUE(AdNetworkClient::shared(AdNetworkKind::Pangle)->isStarted());
    EXPECT_FALSE(AdNetworkClient::shared(AdNetworkKind::Tencent)->isStarted()) << "each network starts on its own";
}

TEST_F(AdNetworkTest, LoadsFailAsTheSettingsAndTheDeviceSay)
{
    // This client is never started, so even a well-formed request is refused, and the refusal
    // still comes through the callback.
    auto idle = AdNetworkClient::shared(AdNetworkKind::Tencent);
    auto early = load(*idle, AdFormat::Interstitial);
    ASSERT_TRUE(early.isError());
    EXPECT_EQ(early.error().code, static_cast<int64_t>(AdErrorCode::NotStarted));

    auto client = startedClient(AdNetworkKind::AdMob);
    // An empty code means the load is expected to fill; otherwise it names the expected error.
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        AdFormat format;
        std::string unit;
        std::optional<AdErrorCode> code;
    };
    // A setting for one format beats the one for the whole network: with ad_admob_load_fails at 1
    // and ad_admob_app_open_load_fails at 0, an app-open ad fills. Settings that name another
    // format or another network have no effect.
    const Case cases[] = {
        { "fills", {}, AdFormat::Interstitial, "unit", std::nullopt },
        { "network-wide no fill", { { "ad_admob_load_fails", "1" } }, AdFormat::AppOpen, "unit", AdErrorCode::NoFill },
        { "one format fails", { { "ad_admob_interstitial_load_fails", "1" } }, AdFormat::Interstitial, "unit", AdErrorCode::NoFill },
        { "other formats still fill", { { "ad_admob_interstitial_load_fails", "1" } }, AdFormat::RewardedVideo, "unit", std::nullopt },
        { "format setting wins", { { "ad_admob_load_fails", "1" }, { "ad_admob_app_open_load_fails", "0" } }, AdFormat::AppOpen, "unit", std::nullopt },
        { "other network's setting", { { "ad_pangle_load_fails", "1" } }, AdFormat::Interstitial, "unit", std::nullopt },
        { "offline", { { "network", "none" } }, AdFormat::Interstitial, "unit", AdErrorCode::Network },
        { "empty unit", {}, AdFormat::Interstitial, "", AdErrorCode::InvalidRequest },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = c.settings;
        // emplace() leaves an existing key alone, so the offline row keeps "none" while the other
        // rows get "wifi".
        settings.emplace("network", "wifi");
        test::setDeviceSettings(settings);
        auto ad = load(*client, c.format, c.unit);
        // Fatal on a mismatch, because the branches below read the expected code or the loaded ad
        // without checking again.
        ASSERT_EQ(ad.isError(), c.code.has_value());
        if (ad.isError()) {
            EXPECT_EQ(ad.error().domain, kAdErrorDomain);
            EXPECT_EQ(ad.error().code, static_cast<int64_t>(*c.code));
        } else {
            EXPECT_EQ(ad.value()->format(), c.format);
        }
    }
}

TEST_F(AdNetworkTest, AFullScreenAdAgesExpiresAndIsShownOnce)
{
    auto client = startedClient(AdNetworkKind::AdMob);
    auto ad = load(*client, AdFormat::AppOpen).releaseValue();
    EXPECT_DOUBLE_EQ(ad->age(), 0);
    // 4 * 3600 - 1 is 14399 s, at which the app-open ad is still valid. One more second makes
    // 14400 s, and the limit itself already counts as expired.
    RunLoop::main().advance(4 * 3600 - 1);
    EXPECT_TRUE(ad->isValid());
    RunLoop::main().advance(1);
    EXPECT_FALSE(ad->isValid());
    // canPresent() gives the reason without presenting, so no delegate or screen is needed to
    // learn that the ad is too old.
    EXPECT_EQ(ad->canPresent().error().code, static_cast<int64_t>(AdErrorCode::Expired));

    auto delegate = std::make_shared<RecordingAdDelegate>();
    auto fresh = load(*client, AdFormat::Interstitial).releaseValue();
    fresh->setDelegate(delegate);
    fresh->present(root);
    EXPECT_TRUE(delegate->calls.empty()) << "never inside present()";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willPresent", "impression" }));
    // Fatal, because the lines below call through the presented controller. It must be the ad's
    // own screen, not a wrapper around it.
    ASSERT_EQ(root->presentedViewController(), fresh->screen());
    EXPECT_TRUE(root->presentedViewController()->isFullScreenAdController());
    fresh->screen()->click();
    EXPECT_EQ(delegate->calls.back(), "click");
    EXPECT_TRUE(fresh->isOnScreen()) << "a click opens nothing and leaves the ad up";
    // The delegate lets go of the ad while it is told of the dismissal.
    delegate->onDismiss = [&fresh] { fresh.reset(); };
    // The controller is reached through root because fresh becomes null during this call. The
    // temporary shared pointer keeps the controller alive until close() returns. Both dismissal
    // reports arrive inside close(), whereas the removal from root is checked only after the loop
    // has run.
    std::static_pointer_cast<FullScreenAdViewController>(root->presentedViewController())->close();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willPresent", "impression", "click", "willDismiss", "didDismiss" }));
    EXPECT_FALSE(fresh);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());

    // Closed within the loop turn it was shown in: the reports still come in order.
    delegate->calls.clear();
    auto shown = load(*client, AdFormat::Interstitial).releaseValue();
    // The delegate still has its hook from above, but that only resets fresh, which is already
    // empty, so this ad is not released.
    shown->setDelegate(delegate);
    shown->present(root);
    // The screen exists as soon as present() returns, although no report has been made yet.
    // Closing now must not let the dismissal overtake the queued "willPresent" and "impression".
    shown->screen()->close();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willPresent", "impression", "willDismiss", "didDismiss" }));
    delegate->calls.clear();
    // Having been shown uses the ad up, even if it was closed at once. The second attempt returns
    // normally and fails through the delegate.
    shown->present(root);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "fail:" + std::to_string(static_cast<int>(AdErrorCode::AlreadyPresented)) }));
}

TEST_F(AdNetworkTest, AnAdIsRefusedFromNoScreenAndFromOneThatAlreadyPresents)
{
    auto client = startedClient(AdNetworkKind::Pangle);
    auto delegate = std::make_shared<RecordingAdDelegate>();
    // Both refusals below carry the same code, so the expected text is built once.
    const std::string refused = "fail:" + std::to_string(static_cast<int>(AdErrorCode::Presentation));
    auto ad = load(*client, AdFormat::Interstitial).releaseValue();
    ad->setDelegate(delegate);
    // A null presenter is accepted as an argument and reported to the delegate as a presentation
    // failure.
    ad->present(nullptr);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { refused }));

    // Gives root something to present, so that the next attempt is refused because the screen is
    // busy. The loop runs first to let that presentation settle.
    root->presentViewController(ViewController::create(), false);
    RunLoop::main().runUntilIdle();
    delegate->calls.clear();
    ad->present(root);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { refused }));
    // Unlike a completed showing, a refusal does not use the ad up, even after two of them.
    EXPECT_TRUE(ad->isValid()) << "a refused ad may still be shown elsewhere";
}

TEST_F(AdNetworkTest, ASplashClosesItselfAfterItsDisplayTime)
{
    // With three seconds of display time the splash must still be up 2.9 s after present() and
    // gone at 3.0 s, without anyone calling close().
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_splash_seconds", "3" } });
    auto client = startedClient(AdNetworkKind::Tencent);
    auto delegate = std::make_shared<RecordingAdDelegate>();
    auto splash = load(*client, AdFormat::AppOpen).releaseValue();
    // The splash is requested as an ordinary app-open ad; on this network the loaded ad says that
    // it is one.
    ASSERT_TRUE(splash->isSplash());
    splash->setDelegate(delegate);
    splash->present(root);
    RunLoop::main().advance(2.9);
    EXPECT_TRUE(splash->isOnScreen());
    RunLoop::main().advance(0.1);
    EXPECT_FALSE(splash->isOnScreen());
    EXPECT_EQ(delegate->calls.back(), "didDismiss");
}

TEST_F(AdNetworkTest, ARewardedVideoRewardsOnlyWhenWatchedLongEnough)
{
    auto client = startedClient(AdNetworkKind::Tencent);
    auto delegate = std::make_shared<RecordingAdDelegate>();
    // The two values sit on either side of the threshold: 14 s earns nothing and 15 s does, so the
    // limit is inclusive.
    for (double watched : { 14.0, 15.0 }) {
        SCOPED_TRACE(watched);
        delegate->calls.clear();
        // Loaded anew for each duration, since an ad that has been shown cannot be presented
        // again.
        auto ad = load(*client, AdFormat::RewardedVideo).releaseValue();
        ad->setDelegate(delegate);
        ad->present(root);
        RunLoop::main().advance(watched);
        ad->screen()->close();
        // Read straight after close(), with no further turn of the loop, so an earned reward has
        // to be reported by then. Only its presence is checked, not its place in the list.
        bool rewarded = std::find(delegate->calls.begin(), delegate->calls.end(), "reward") != delegate->calls.end();
        EXPECT_EQ(rewarded, watched >= 15);
    }
}

TEST_F(AdNetworkTest, BannersHaveTheRequestedSizeAndReportClicks)
{
    // Takes the banner out of its parent from inside the click callback, so recordClick() must
    // cope with its view hierarchy changing while it reports.
    struct ClickDelegate : BannerAdDelegate {
        void bannerViewDidRecordClick(BannerAdView& banner) override
        {
            ++clicks;
            banner.removeFromSuperview();
        }
        int clicks { 0 };
    };
    auto client = startedClient(AdNetworkKind::AdMob);
    std::shared_ptr<BannerAdView> banner;
    client->loadBanner("banner-unit", { 320, 50 }, [&banner](ErrorOr<std::shared_ptr<BannerAdView>> loaded) {
        // A failed assertion here leaves only the lambda, not the test. The check for a banner
        // after the loop has run is what stops the test.
        ASSERT_FALSE(loaded.isError());
        banner = loaded.releaseValue();
    });
    RunLoop::main().advance(1);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->bounds().size.width, 320);
    EXPECT_EQ(banner->bounds().size.height, 50);
    EXPECT_EQ(banner->unitID(), "banner-unit");
    // The "Test Ad" label must show up in the description of the view tree, where the text of
    // subviews can be searched.
    EXPECT_NE(banner->recursiveDescription().find("Test Ad"), std::string::npos);

    // The banner needs a parent here, or its removal by the delegate could not be observed.
    auto screen = View::create({ { 0, 0 }, { 390, 844 } });
    screen->addSubview(banner);
    auto delegate = std::make_shared<ClickDelegate>();
    banner->setDelegate(delegate);
    banner->recordClick();
    EXPECT_EQ(delegate->clicks, 1);
    EXPECT_EQ(banner->superview(), nullptr) << "the delegate may take the banner down while told";

    // Fails banners alone: the key names the banner format, in the same pattern as the keys for
    // full-screen formats.
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_admob_banner_load_fails", "1" } });
    std::optional<Error> failure;
    client->loadBanner("banner-unit", { 320, 50 }, [&failure](ErrorOr<std::shared_ptr<BannerAdView>> loaded) {
        if (loaded.isError())
            failure = loaded.error();
    });
    RunLoop::main().advance(1);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, static_cast<int64_t>(AdErrorCode::NoFill));
}

// A script or a screen reader names a banner the same way whatever width the screen
// asks for (a phone's, a tablet's); only its text tells the size.
TEST_F(AdNetworkTest, ABannerIsNamedByItsNetworkOnEveryWidth)
{
    // The name is what the banner itself is found by and carries no size; the text is that of the
    // label inside it and does.
    struct Case {
        AdNetworkKind network;
        Size size;
        const char* name;
        const char* text;
    };
    // Sizes are written in whole numbers, so a width of 728.4 reads as 728 in the text.
    const Case cases[] = {
        { AdNetworkKind::AdMob, { 390, 50 }, "Test Ad \u00b7 AdMob", "Test Ad \u00b7 AdMob 390\u00d750" },
        { AdNetworkKind::AdMob, { 1024, 90 }, "Test Ad \u00b7 AdMob", "Test Ad \u00b7 AdMob 1024\u00d790" },
        { AdNetworkKind::Pangle, { 728.4, 90 }, "Test Ad \u00b7 Pangle", "Test Ad \u00b7 Pangle 728\u00d790" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Hides the fixture's driver on purpose: a new window for each row holds one banner, so a
        // search can be required to find exactly one view.
        UITestDriver driver;
        // loadAd() is not called, yet the name and the label are expected as soon as the view has
        // been laid out.
        auto banner = BannerAdView::create(c.network, "banner-unit", c.size, 0);
        driver.window().addSubview(banner);
        driver.runUntilIdle();
        const auto named = driver.findVisible(c.name);
        // The search by name must hit the banner and not its label as well; the search by full
        // text further down must hit a direct child of the banner.
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named.front(), banner);
        const auto shown = driver.findVisible(c.text);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front()->superview(), banner);
    }
}

TEST_F(AdNetworkTest, LoadsAndStartsMayNeverAnswer)
{
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_tencent_start", "never" } });
    bool answered = false;
    AdNetworkClient::shared(AdNetworkKind::Tencent)->start("app", [&answered](bool) { answered = true; });
    // A minute is far beyond the delays used elsewhere in these tests, so silence after it is
    // taken as no answer at all.
    RunLoop::main().advance(60);
    EXPECT_FALSE(answered);

    // The "never" setting names only the other network, so this client starts normally while it is
    // in force.
    auto client = startedClient(AdNetworkKind::AdMob);
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        AdFormat format;
        bool answers;
    };
    // As with failures, a setting for one format wins over the network-wide one: "fill" for
    // interstitials restores the answer although the network is set to "never".
    const Case cases[] = {
        { "network never answers", { { "ad_admob_outcome", "never" } }, AdFormat::Interstitial, false },
        { "one format never answers", { { "ad_admob_app_open_outcome", "never" } }, AdFormat::AppOpen, false },
        { "others still answer", { { "ad_admob_app_open_outcome", "never" } }, AdFormat::Interstitial, true },
        { "format fill wins", { { "ad_admob_outcome", "never" }, { "ad_admob_interstitial_outcome", "fill" } }, AdFormat::Interstitial, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = c.settings;
        settings.emplace("network", "wifi");
        test::setDeviceSettings(settings);
        bool loaded = false;
        // Called directly because load() treats a missing answer as a failure. The result itself
        // is ignored; only whether the callback ran matters.
        client->loadFullScreenAd(c.format, "unit", [&loaded](ErrorOr<std::shared_ptr<FullScreenAd>>) { loaded = true; });
        RunLoop::main().advance(60);
        EXPECT_EQ(loaded, c.answers);
    }
}

TEST_F(AdNetworkTest, LoadsAreRefusedWhileConsentIsRequiredAndNotObtained)
{
    auto client = startedClient(AdNetworkKind::AdMob);
    auto consent = ConsentInformation::sharedInstance();
    bool done = false;
    // Consent becomes required only through this update, which runs with default parameters. The
    // client is already started, so the refusal below can come only from the consent status.
    consent->requestConsentInfoUpdate({}, [&done](std::optional<Error>) { done = true; });
    RunLoop::main().advance(1);
    ASSERT_TRUE(done);
    ASSERT_EQ(consent->consentStatus(), ConsentStatus::Required);
    auto refused = load(*client, AdFormat::Interstitial);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().code, static_cast<int64_t>(AdErrorCode::ConsentRequired));
}

TEST_F(AdNetworkTest, ASelfLoadingBannerRefreshesAtItsIntervalAndMayReportNoSize)
{
    // Notes the frame size at the moment of each load report, which is how a banner that reports
    // no size can be told from one with the requested size.
    struct Recorder : BannerAdDelegate {
        void bannerViewDidLoad(BannerAdView& banner) override { sizes.push_back(banner.frame().size); }
        void bannerViewDidFailToLoad(BannerAdView&, const Error&) override { ++failures; }
        std::vector<Size> sizes;
        int failures { 0 };
    };
    // The client is not kept: the banner is created from the network kind and relies on that
    // network's shared client having been started.
    startedClient(AdNetworkKind::Pangle);
    auto recorder = std::make_shared<Recorder>();
    // The last argument is the refresh interval, 30 s. The first load has to be asked for; later
    // ones follow by themselves while the banner is on screen.
    auto banner = BannerAdView::create(AdNetworkKind::Pangle, "unit", { 320, 50 }, 30);
    banner->setDelegate(recorder);
    banner->loadAd();
    RunLoop::main().advance(1);
    ASSERT_EQ(recorder->sizes.size(), 1u);
    EXPECT_EQ(recorder->sizes[0], (Size { 320, 50 }));
    RunLoop::main().advance(30);
    EXPECT_EQ(recorder->sizes.size(), 1u) << "off screen: no refresh";
    // Root belongs to the window, so this puts the banner on screen and the next 30 s bring the
    // second load.
    root->view()->addSubview(banner);
    RunLoop::main().advance(30);
    EXPECT_EQ(recorder->sizes.size(), 2u) << "each refresh on screen reports a load";
    test::setDeviceSettings({ { "network", "none" } });
    // A refresh that fails goes to the failure callback of the same delegate; the banner does not
    // keep quiet about it.
    RunLoop::main().advance(30);
    EXPECT_EQ(recorder->failures, 1);

    test::setDeviceSettings({ { "network", "wifi" }, { "ad_pangle_banner_zero_size", "true" } });
    auto zero = BannerAdView::create(AdNetworkKind::Pangle, "unit", { 320, 50 });
    zero->setDelegate(recorder);
    zero->loadAd();
    RunLoop::main().advance(1);
    // A banner without a size still counts as loaded, so a delegate cannot take the load report as
    // proof that there is something to show.
    EXPECT_EQ(recorder->sizes.back(), (Size { 0, 0 }));
    // The width is passed through and picks the height: 727 still gives 50, while 728 gives 90.
    EXPECT_EQ(AdNetworkClient::anchoredAdaptiveBannerSize(390), (Size { 390, 50 }));
    EXPECT_EQ(AdNetworkClient::anchoredAdaptiveBannerSize(727), (Size { 727, 50 }));
    EXPECT_EQ(AdNetworkClient::anchoredAdaptiveBannerSize(728), (Size { 728, 90 }));
}

namespace {

// Records a splash's callbacks in order, like the recorder for full-screen ads. Only the load
// failure carries its code; a presentation failure is noted without one.
struct SplashRecorder : SplashAdDelegate {
    void splashAdDidLoad(SplashAd&) override { calls.push_back("load"); }
    void splashAdDidFailToLoad(SplashAd&, const Error& error) override { calls.push_back("loadFail:" + std::to_string(error.code)); }
    void splashAdDidFailToPresent(SplashAd&, const Error&) override { calls.push_back("presentFail"); }
    void splashAdWillClose(SplashAd&) override { calls.push_back("willClose"); }
    void splashAdDidClose(SplashAd&) override { calls.push_back("close"); }
    std::vector<std::string> calls;
};

}

TEST_F(AdNetworkTest, ASplashShownBeforeItsLoadWaitsForItWithinTheTolerateTimeout)
{
    // Started before the latency goes up to 2, which would not fit into the single second that the
    // helper waits.
    startedClient(AdNetworkKind::Pangle);
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_pangle_latency", "2" } });
    auto recorder = std::make_shared<SplashRecorder>();
    auto inTime = SplashAd::create(AdNetworkKind::Pangle, "unit");
    inTime->setDelegate(recorder);
    // The load answers at 2 s, within the 3 s allowed, so the splash may still appear.
    inTime->setTolerateTimeout(3);
    inTime->loadAd();
    // Shown right after loadAd(), before any answer: the request to show is remembered and carried
    // out when the load succeeds.
    inTime->showIn(root);
    RunLoop::main().advance(2);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "load" }));
    EXPECT_TRUE(inTime->isOnScreen()) << "it appears once loaded";
    inTime.reset();
    Application::shared().reset();
    // The first splash was still up, so the second half gets a new root. Assigning it inside the
    // call keeps the fixture's root and the window's the same.
    driver.window().setRootViewController(root = ViewController::create());

    recorder->calls.clear();
    // The app-open load now stays silent, so only the tolerate timeout can end the wait.
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_pangle_latency", "2" }, { "ad_pangle_app_open_outcome", "never" } });
    auto never = SplashAd::create(AdNetworkKind::Pangle, "unit");
    never->setDelegate(recorder);
    never->setTolerateTimeout(3);
    never->loadAd();
    never->showIn(root);
    RunLoop::main().advance(2.9);
    EXPECT_TRUE(recorder->calls.empty());
    RunLoop::main().advance(0.1);
    // The close report comes alone: no load failure and no "willClose", since nothing was ever on
    // screen.
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" })) << "closes after 3.0 s without appearing";
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(AdNetworkTest, ASplashWithoutAnAnswerWithinItsFetchDelayFails)
{
    // Silences app-open loads only, so the network's start in the helper still succeeds.
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_tencent_app_open_outcome", "never" } });
    startedClient(AdNetworkKind::Tencent);
    auto recorder = std::make_shared<SplashRecorder>();
    auto splash = SplashAd::create(AdNetworkKind::Tencent, "unit");
    splash->setDelegate(recorder);
    // Counted from loadAd(), with no showIn() involved: nothing is reported at 4.9 s, and the load
    // fails with a timeout at 5.0 s.
    splash->setFetchDelay(5);
    splash->loadAd();
    RunLoop::main().advance(4.9);
    EXPECT_TRUE(recorder->calls.empty());
    RunLoop::main().advance(0.1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "loadFail:" + std::to_string(static_cast<int>(AdErrorCode::Timeout)) }));
}
