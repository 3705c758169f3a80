// Ads in the running app: the launched app with its hub, screens and the offline ad
// networks, on the virtual clock. Screenshots go to $TOVANIQUE_SCREENSHOT_DIR when set;
// the checks read the networks' colours from them.

#include "FrameTestHelpers.h"
#include "ads/ZKAdsNotificationNames.h"
#include "ads/ZKAdsStrategyContext.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKBaseViewController.h"
#include "frame/shell/AppDelegate.h"
#include "frame/shell/ZKTabBarEorsViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/AdNetworkKind.h"
#include "platform/services/BannerAdView.h"
#include "platform/services/ConsentInformation.h"
#include "platform/services/FullScreenAdViewController.h"
#include "platform/services/TrackingAuthorization.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Runs the whole app on the virtual clock and checks which network's ad reaches the screen. Each
// test calls launch first, because the driver, the tabs and the home navigation all come from the
// window it creates. From there a test taps tabs, pushes screens or moves the clock, then looks at
// the result. Banners are read from the view tree, full-screen ads from a pixel of a screenshot
// matched against the networks' colours. Consent that a test wants settled from the start is
// recorded before launch.
class AdsEndToEndTest : public testing::Test {
protected:
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<frametest::RecordingPresenter> presenter = std::make_shared<frametest::RecordingPresenter>();
    tov::RunLoop& loop = tov::RunLoop::main();

    // Device settings, region and presenter are set before the app is created, so that the launch
    // already runs under them. With withPresenter false the recording presenter is not installed,
    // and a consent or tracking request is then neither recorded nor answered by the test.
    void launch(const std::string& region, std::map<std::string, std::string> settings = {}, bool withPresenter = true)
    {
        // emplace keeps an entry that is already there, so a test can pass its own "network" value
        // and it wins over this default.
        settings.emplace("network", "wifi");
        frametest::setDeviceSettings(settings);
        tov::Locale::setRegionOverride(region);
        if (withPresenter)
            tov::PromptPresenter::setDefaultPresenter(presenter);
        // Set through a static call, so it is put back to the same start for each launch; a value
        // left by an earlier test could otherwise shift the turn of the networks.
        ZKAdsStrategyContext::setLastInitBannerAdsType(0);
        AppDelegate::initialize();
        delegate = AppDelegate::create();
        tov::Application::shared().setDelegate(delegate);
        tov::Application::shared().launch();
        // The driver works on the delegate's window, so it can only be made once the launch is
        // done.
        driver = std::make_unique<tov::UITestDriver>(delegate->window);
        tov::Application::shared().becomeActive();
        driver->runUntilIdle();
    }
    std::shared_ptr<ZKTabBarEorsViewController> tabs()
    {
        // Null when the root is some other controller; the helpers below use the result directly,
        // so they need a finished launch.
        return std::dynamic_pointer_cast<ZKTabBarEorsViewController>(delegate->window->rootViewController());
    }
    std::shared_ptr<tov::NavigationController> homeNavigation()
    {
        return std::dynamic_pointer_cast<tov::NavigationController>(tabs()->viewControllers()[0]);
    }
    std::shared_ptr<ZKBaseViewController> push()
    {
        // The push is not animated and the loop is drained, so the screen has appeared on return.
        // A network's banner comes later: tests that expect one move the clock on by 1.1 s first.
        auto screen = ZKBaseViewController::create();
        homeNavigation()->pushViewController(screen, false);
        driver->runUntilIdle();
        return screen;
    }
    void advance(double seconds)
    {
        // Timers that fall due run first, then the work they queued is drained, so the checks that
        // follow see a settled screen.
        loop.advance(seconds);
        driver->runUntilIdle();
    }
    // The network whose banner the screen shows, if it shows one.
    static std::optional<tov::AdNetworkKind> bannerNetwork(const ZKBaseViewController& screen)
    {
        // An empty result means either no banner parent or no network banner under it. The walk
        // covers the whole subtree, and with several banners the last one visited would win.
        auto parent = screen.bannerParentView();
        if (!parent)
            return std::nullopt;
        std::optional<tov::AdNetworkKind> found;
        // A std::function rather than a plain lambda, because the walk has to call itself by name.
        std::function<void(const tov::View&)> walk = [&](const tov::View& view) {
            if (auto banner = dynamic_cast<const tov::BannerAdView*>(&view))
                found = banner->network();
            for (const auto& child : view.subviews())
                walk(*child);
        };
        walk(*parent);
        return found;
    }
    static bool showsHouseBanner(const ZKBaseViewController& screen)
    {
        // Looks only at the direct children of the parent's first subview, and only an image view
        // that really holds an image counts.
        auto parent = screen.bannerParentView();
        if (!parent || parent->subviews().empty())
            return false;
        for (const auto& child : parent->subviews().front()->subviews()) {
            auto image = std::dynamic_pointer_cast<tov::ImageView>(child);
            if (image && image->image())
                return true;
        }
        return false;
    }
    std::unique_ptr<tov::Snapshot> shoot(const std::string& name)
    {
        driver->runUntilIdle();
        auto shot = driver->screenshot();
        EXPECT_FALSE(shot.isError());
        if (shot.isError())
            return nullptr;
        // With the variable unset or empty the snapshot stays in memory and nothing is written.
        const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR");
        if (folder && *folder) {
            // Written anew each run: a writer never replaces an existing file.
            const std::string path = std::string(folder) + "/" + name + ".png";
            std::filesystem::remove(path);
            EXPECT_FALSE((*shot)->writePNG(path).isError()) << path;
        }
        return shot.releaseValue();
    }
    // The colour a few points inside the banner's top-left corner, in the window.
    tov::Color bannerColor(const ZKBaseViewController& screen, const tov::Snapshot& shot)
    {
        // Needs a screen that has a banner parent. The frame is taken in the window's coordinates,
        // the ones the snapshot is read in.
        auto parent = screen.bannerParentView();
        const tov::Rect frame = driver->visibleRectOf(*parent);
        return shot.colorAt({ frame.minX() + 3, frame.minY() + 3 });
    }
    static bool near(tov::Color a, tov::Color b)
    {
        // Strictly less than 0.04 per channel, about ten steps of 255, with alpha ignored. This is
        // twice the tolerance of frametest::near.
        return std::abs(a.redComponent() - b.redComponent()) < 0.04 && std::abs(a.greenComponent() - b.greenComponent()) < 0.04
            && std::abs(a.blueComponent() - b.blueComponent()) < 0.04;
    }
    std::shared_ptr<tov::FullScreenAdViewController> adOver(const std::shared_ptr<tov::ViewController>& screen)
    {
        return std::dynamic_pointer_cast<tov::FullScreenAdViewController>(screen->presentedViewController());
    }
    // The ad screen now on top, if any.
    std::shared_ptr<tov::FullScreenAdViewController> adOnTop()
    {
        // Follows the chain of presented controllers from the tab controller to its end. The cast
        // gives null when the topmost one is not an ad, even if an ad lies beneath it.
        auto current = std::static_pointer_cast<tov::ViewController>(tabs());
        while (current->presentedViewController())
            current = current->presentedViewController();
        return std::dynamic_pointer_cast<tov::FullScreenAdViewController>(current);
    }
    std::string networkOnTop()
    {
        // "none" means no ad on top and "unknown" an ad whose colour matches no network, so a
        // failed check tells the two apart. Each call with an ad up also takes the "on-top"
        // screenshot, which replaces the one before.
        auto ad = adOnTop();
        if (!ad)
            return "none";
        auto shot = shoot("on-top");
        // Inside the ad in both forms (the pop-up card starts 45 points in), clear of
        // its texts and controls.
        const tov::Color color = shot->colorAt({ 60, 300 });
        for (auto network : { tov::AdNetworkKind::AdMob, tov::AdNetworkKind::Pangle, tov::AdNetworkKind::Tencent }) {
            if (near(color, tov::adNetworkColor(network)))
                return tov::adNetworkTitle(network);
        }
        return "unknown";
    }
    void closeAd()
    {
        auto ad = adOnTop();
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(ad);
        ad->close();
        driver->runUntilIdle();
    }
    // Asks the hub for an interstitial count times, 76 s apart (past the 75 s gate),
    // closing each; the networks that showed one, in order.
    std::vector<std::string> interstitialsThroughTheHub(int count)
    {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            advance(76);
            // No controller is passed, yet the ad has to end up on the tab controller's chain,
            // since that is where adOnTop looks.
            ZKSettingsConfig::shareInstance()->showInterstitialAdAfterTimeLengthInViewController(nullptr);
            driver->runUntilIdle();
            // "none" is recorded too, so the result has one entry per request and a missed turn
            // shows at its place in the order.
            shown.push_back(networkOnTop());
            if (adOnTop())
                closeAd();
        }
        return shown;
    }
    static int64_t appearanceCount() { return tov::UserDefaults::standard()->integerForKey(ZKSettingsConfig::kViewAppearForFullAdsKey); }
};

}

// Consent is not recorded beforehand, so the launch has to ask for it. The house banner is
// expected both before the answer and at the moment a new screen opens after it; AdMob takes over
// only once the clock has moved on.
TEST_F(AdsEndToEndTest, OutsideChinaTheHouseBannerStandsInUntilTheNetworksStartAfterConsent)
{
    launch("US");
    auto home = std::dynamic_pointer_cast<ZKBaseViewController>(homeNavigation()->topViewController());
    ASSERT_TRUE(home);
    EXPECT_TRUE(showsHouseBanner(*home));
    shoot("house-banner");

    advance(2);
    ASSERT_EQ(presenter->countFor("consent.form"), 1u);
    presenter->choose("consent.form", "Consent");
    advance(3);
    auto next = push();
    EXPECT_TRUE(showsHouseBanner(*next)) << "the house banner at once";
    advance(1.1);
    EXPECT_EQ(bannerNetwork(*next), tov::AdNetworkKind::AdMob);
    auto shot = shoot("admob-banner");
    EXPECT_TRUE(near(bannerColor(*next, *shot), tov::adNetworkColor(tov::AdNetworkKind::AdMob)));
}

// Two rules are told apart by the times. After the first ad, 60 s is inside the 75 s gate and 60 +
// 16 = 76 s is just past it, so the second ad comes. The next tap is 100 s later, well clear of
// the gate, so only the limit of two, kMaximumTabChangeInterstitials, can hold back a third.
TEST_F(AdsEndToEndTest, TabChangesShowAtMostTwoAdmobInterstitials75SecondsApart)
{
    tov::ConsentInformation::sharedInstance()->recordChoice(true);
    launch("US");
    advance(5);
    driver->tap(*tabs()->tabBar()->itemView(1));
    driver->runUntilIdle();
    EXPECT_EQ(networkOnTop(), "AdMob");
    // The screen under the ad counts an appearance when the ad goes; the hub takes one
    // off as the ad will close, before that.
    const int64_t before = appearanceCount();
    std::optional<int64_t> atWillDismiss;
    // The count is read inside the notification, because after closeAd the reappearing screen has
    // already added one again. The optional stays empty if the notification is never posted, which
    // the ASSERT after closeAd catches.
    auto token = tov::NotificationCenter::defaultCenter()->addObserverForName(ZKAdsNotificationNames::kGoogleInterstitialWillDismiss,
        nullptr, [&](const tov::Notification&) { atWillDismiss = appearanceCount(); });
    closeAd();
    ASSERT_TRUE(atWillDismiss);
    EXPECT_EQ(*atWillDismiss, before - 1) << "closing an AdMob interstitial lowers the count by one";

    advance(60);
    driver->tap(*tabs()->tabBar()->itemView(2));
    EXPECT_EQ(networkOnTop(), "none") << "within 75 s";
    advance(16);
    driver->tap(*tabs()->tabBar()->itemView(0));
    EXPECT_EQ(networkOnTop(), "AdMob");
    closeAd();
    advance(100);
    driver->tap(*tabs()->tabBar()->itemView(1));
    EXPECT_EQ(networkOnTop(), "none") << "a third never comes in this run";
}

TEST_F(AdsEndToEndTest, InChinaScreensAndInterstitialsTakeTheThreeNetworksInTurn)
{
    launch("CN");
    advance(0.4);
    ASSERT_EQ(presenter->countFor("tracking"), 1u);
    // The title is taken from the last button of a request built here, so the test does not depend
    // on its wording.
    presenter->choose("tracking", tov::TrackingAuthorization::request().buttons.back().title);
    advance(4);
    auto home = std::dynamic_pointer_cast<ZKBaseViewController>(homeNavigation()->topViewController());
    // The three screens get their banners in the order Pangle, Tencent, AdMob: the home screen,
    // then the first and the second pushed one.
    EXPECT_EQ(bannerNetwork(*home), tov::AdNetworkKind::Pangle);
    auto first = push();
    advance(1.1);
    EXPECT_EQ(bannerNetwork(*first), tov::AdNetworkKind::Tencent);
    auto second = push();
    advance(1.1);
    EXPECT_EQ(bannerNetwork(*second), tov::AdNetworkKind::AdMob);
    auto shot = shoot("cn-admob-banner");
    EXPECT_TRUE(near(bannerColor(*second, *shot), tov::adNetworkColor(tov::AdNetworkKind::AdMob)));

    // One second past the minute, so that the screen returned to changes its banner. It showed
    // Tencent before, and AdMob follows Tencent in the order above.
    advance(61);
    homeNavigation()->popViewController(false);
    driver->runUntilIdle();
    advance(1.1);
    EXPECT_EQ(bannerNetwork(*first), tov::AdNetworkKind::AdMob) << "back after a minute: the next network";

    // Interstitials go round in an order of their own, Tencent first, not in that of the banners.
    EXPECT_EQ(interstitialsThroughTheHub(3), (std::vector<std::string> { "Tencent", "Pangle", "AdMob" }));
}

TEST_F(AdsEndToEndTest, WhenPangleFailsTwiceTheHubFallsBackToAdmobAndTencent)
{
    launch("CN", { { "ad_pangle_outcome", "fail" } });
    // Splashes are asked for (a launch within the first day of use), so Pangle's
    // splash fails, and fails again on its retry.
    ZKSettingsConfig::shareInstance()->shouldShowAppOpenAd = true;
    // Just long enough for the tracking request to be open; the splash flag is already set by the
    // time it is answered.
    advance(0.4);
    presenter->choose("tracking", tov::TrackingAuthorization::request().buttons.back().title);
    // Leaves time for Pangle's splash to fail and for its retry to fail as well.
    advance(30);
    auto hub = ZKSettingsConfig::shareInstance();
    EXPECT_EQ(hub->strategyType, 3);
    // Four requests go through the shorter turn twice, which shows both the alternation and that
    // Pangle is left out of it.
    EXPECT_EQ(interstitialsThroughTheHub(4), (std::vector<std::string> { "AdMob", "Tencent", "AdMob", "Tencent" }));
}

TEST_F(AdsEndToEndTest, WithConsentLeftRequiredNetworkLoadsFailAndTheHouseBannerStays)
{
    launch("US", {}, false);
    advance(5);
    EXPECT_EQ(tov::ConsentInformation::sharedInstance()->consentStatus(), tov::ConsentStatus::Required);
    auto next = push();
    // Longer than the 1.1 s after which other tests see a network banner, so its absence here is
    // not a matter of looking too early.
    advance(2);
    EXPECT_FALSE(bannerNetwork(*next));
    EXPECT_TRUE(showsHouseBanner(*next));
}

// No network finishes starting and AdMob loads never end. Each step must still go through with
// nothing presented and no waiting view left up.
TEST_F(AdsEndToEndTest, NetworksThatNeverAnswerNeverHoldTheAppUp)
{
    tov::ConsentInformation::sharedInstance()->recordChoice(true);
    launch("US",
        { { "ad_admob_start", "never" }, { "ad_pangle_start", "never" }, { "ad_tencent_start", "never" }, { "ad_admob_outcome", "never" } });
    advance(5);
    // Visits each tab and ends on the first, so the push that follows lands on the tab in view.
    for (size_t tab : { 1u, 2u, 0u }) {
        driver->tap(*tabs()->tabBar()->itemView(tab));
        EXPECT_EQ(tabs()->selectedIndex(), tab);
        EXPECT_FALSE(tabs()->presentedViewController());
        EXPECT_FALSE(ZKSettingsConfig::shareInstance()->waitingView());
    }
    auto next = push();
    EXPECT_EQ(homeNavigation()->topViewController(), next);
    EXPECT_FALSE(bannerNetwork(*next));
    // Makes the return to the foreground ask for an app-open ad; without the flag, its absence
    // would prove nothing about the silent networks.
    ZKSettingsConfig::shareInstance()->shouldShowAppOpenAd = true;
    tov::Application::shared().enterBackground();
    tov::Application::shared().becomeActive();
    driver->runUntilIdle();
    EXPECT_FALSE(tabs()->presentedViewController()) << "no app-open ad and no wait";
}

TEST_F(AdsEndToEndTest, TheFifthScreenAppearanceShowsAnInterstitialAtTheDefaultThreshold)
{
    tov::ConsentInformation::sharedInstance()->recordChoice(true);
    launch("US");
    auto hub = ZKSettingsConfig::shareInstance();
    hub->viewAppearCountForShowBrimvaleFullScreenAd = 5;
    advance(5);
    // The launch itself makes screens appear, so the count is cleared after it has settled. The
    // four pushes then bring it to 4, below the threshold of 5, and the next one reaches it.
    tov::UserDefaults::standard()->setInteger(ZKSettingsConfig::kViewAppearForFullAdsKey, 0);
    for (int appearance = 1; appearance <= 4; ++appearance) {
        push();
        EXPECT_EQ(networkOnTop(), "none") << appearance;
    }
    push();
    EXPECT_EQ(networkOnTop(), "AdMob");
    // Read while the ad is still up, so the count is cleared on showing and not on closing.
    EXPECT_EQ(appearanceCount(), 0) << "the screen clears the count after its interstitial";
}

TEST_F(AdsEndToEndTest, AReturnFromTheBackgroundOnTheFirstDayShowsAnAppOpenAd)
{
    tov::ConsentInformation::sharedInstance()->recordChoice(true);
    launch("US");
    ZKSettingsConfig::shareInstance()->shouldShowAppOpenAd = true;
    advance(5);
    // Starting from 2, taking one off gives 1, which cannot be mistaken for the count being
    // cleared to 0.
    tov::UserDefaults::standard()->setInteger(ZKSettingsConfig::kViewAppearForFullAdsKey, 2);
    tov::Application::shared().enterBackground();
    tov::Application::shared().becomeActive();
    driver->runUntilIdle();
    EXPECT_EQ(networkOnTop(), "AdMob");
    EXPECT_EQ(appearanceCount(), 1);
    shoot("admob-app-open");
}
