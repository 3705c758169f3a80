/*
 * Puts base screens into the test driver's window and checks what they do with banners, the
 * full-screen ad counter and toasts. A fake strategy stands in for the ad network: it counts the
 * calls made to it, hands out the banner a test has set and keeps the last completion, so that a
 * test can deliver a later banner by hand. Appearing is what starts the fetch and raises the
 * counter, so a test sets its strategy, hub values and stored count before it shows the screen.
 * The expected frames follow from a 390 by 844 window with a 34 point bottom inset.
 */
#include "frame/screen/ZKBaseViewController.h"

#include "frame/hub/ZKSettingsConfig.h"
#include "frame/shell/tests/FakeAdsStrategy.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Replaces two hooks of the base: each height told is kept in order, so a test sees repeated and
// missing calls as well as the last value, and the fetch delay can be set before the screen is
// shown.
class RecordingScreen : public ZKBaseViewController {
public:
    static std::shared_ptr<RecordingScreen> create() { return std::shared_ptr<RecordingScreen>(new RecordingScreen()); }
    std::vector<double> heights;
    float delay { 0 };
    void setBannerAdViewHeight(double height) override { heights.push_back(height); }
    float secondsOfDelayLoadingBannerAdView() override { return delay; }
};

// Lays a content view out from the banner's size alone, as screens that size their
// content in their layout pass do; it counts its layout passes.
class BannerSizedScreen : public ZKBaseViewController {
public:
    static std::shared_ptr<BannerSizedScreen> create() { return std::shared_ptr<BannerSizedScreen>(new BannerSizedScreen()); }
    std::shared_ptr<tov::View> content = tov::View::create();
    int layouts { 0 };
    void viewDidLoad() override
    {
        ZKBaseViewController::viewDidLoad();
        view()->addSubview(content);
    }
    void viewDidLayoutSubviews() override
    {
        ZKBaseViewController::viewDidLayoutSubviews();
        ++layouts;
        const tov::Rect bounds = view()->bounds();
        // With a 50 point banner the content is 844 - 34 - 50 = 760 high and ends where the banner
        // starts; with none it is 810. Nothing else triggers an update, so a missed layout pass
        // leaves the old height visible to the test.
        content->setFrame({ 0, 0, bounds.width(), bounds.height() - bannerAdViewBottomOffsetFromBrimvaleSuperView() - sizeOfBannerAdView().height });
    }
};

struct BaseScreenTest : testing::Test {
    tov::UITestDriver driver;
    std::shared_ptr<FakeAdsStrategy> strategy = FakeAdsStrategy::create();
    std::shared_ptr<RecordingScreen> screen = RecordingScreen::create();

    // Reads the stored value itself, which the hub and all screens share, so counts made by
    // different screens add up here.
    int64_t storedCount() { return tov::UserDefaults::standard()->integerForKey(ZKSettingsConfig::kViewAppearForFullAdsKey); }
    // Puts the screen in the window, which makes it appear.
    void show() { driver.window().setRootViewController(screen); }
    // Must come before show(): without a strategy of its own the screen would make one for the
    // hub's type at its first fetch.
    void SetUp() override { screen->setAdsStrategyController(strategy); }
};

}

TEST_F(BaseScreenTest, TheBannerSitsCentredOnTheBottomSafeAreaAndTellsItsHeight)
{
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    show();
    ASSERT_TRUE(screen->bannerParentView());
    // Centred: (390 - 320) / 2 = 35 from the left, with the top at 760.
    EXPECT_EQ(screen->bannerParentView()->frame(), tov::Rect(35, 844 - 34 - 50, 320, 50));
    EXPECT_EQ(screen->heights, std::vector<double> { 50 });
    EXPECT_TRUE(screen->isBannerViewShown());
    EXPECT_EQ(screen->sizeOfBannerAdView(), (tov::Size { 320, 50 }));
    EXPECT_EQ(screen->estimatedBannerAdViewSize(), (tov::Size { 320, 50 }));
}

TEST_F(BaseScreenTest, NoBannerMeansNoContainerAndNoHeightCall)
{
    show();
    EXPECT_EQ(strategy->count("fetchBanner"), 1u);
    EXPECT_FALSE(screen->bannerParentView());
    // A fetch that brings nothing is not reported as 0; that value is told for a placed banner
    // without height or for a removal.
    EXPECT_TRUE(screen->heights.empty());
    EXPECT_EQ(screen->sizeOfBannerAdView(), (tov::Size {}));
}

TEST_F(BaseScreenTest, AZeroHeightBannerIsPlacedButReportsZero)
{
    strategy->banner = tov::View::create({ 0, 0, 320, 0 });
    show();
    EXPECT_TRUE(screen->bannerParentView());
    // The hook is called although 0 equals the height the screen started with: an unchanged height
    // spares the layout pass, not the call.
    EXPECT_EQ(screen->heights, std::vector<double> { 0 });
}

TEST_F(BaseScreenTest, ASecondBannerReplacesTheContentsOfTheOneContainer)
{
    auto first = tov::View::create({ 0, 0, 320, 50 });
    strategy->banner = first;
    show();
    auto container = screen->bannerParentView();
    auto second = tov::View::create({ 0, 0, 300, 60 });
    // Running the first fetch's completion again acts as a reload, where the network delivers
    // another banner to the same screen.
    strategy->lastCompletion(second);
    EXPECT_EQ(screen->bannerParentView(), container);
    ASSERT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(container->subviews()[0], second);
    EXPECT_EQ(first->superview(), nullptr);
    // The kept container takes the new size and is centred anew: (390 - 300) / 2 = 45, and 844 -
    // 34 - 60 = 750.
    EXPECT_EQ(container->frame(), tov::Rect(45, 844 - 34 - 60, 300, 60));
    size_t containers = 0;
    for (auto& subview : screen->view()->subviews())
        containers += subview == container;
    EXPECT_EQ(containers, 1u);
    EXPECT_EQ(screen->heights, (std::vector<double> { 50, 60 }));
}

TEST_F(BaseScreenTest, HidingBeforeTheFetchPreventsItAndAfterItKeepsTheContainer)
{
    // No container exists yet, so the stored wish alone has to hold back the fetch on appearance.
    screen->setBannerAdViewHiden(true);
    show();
    EXPECT_EQ(strategy->count("fetchBanner"), 0u);

    auto other = RecordingScreen::create();
    other->setAdsStrategyController(strategy);
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    driver.window().setRootViewController(other);
    other->setBannerAdViewHiden(true);
    ASSERT_TRUE(other->bannerParentView());
    EXPECT_TRUE(other->bannerParentView()->isHidden());
    other->setBannerAdViewHiden(false);
    EXPECT_FALSE(other->bannerParentView()->isHidden());
}

TEST_F(BaseScreenTest, GatesAndHooksThatStopTheBanner)
{
    auto hub = ZKSettingsConfig::shareInstance();
    hub->adsEnabled = false;
    show();
    EXPECT_EQ(strategy->count("fetchBanner"), 0u);
    EXPECT_EQ(screen->estimatedBannerAdViewSize(), (tov::Size {}));
    hub->adsEnabled = true;
    hub->shouldShowBannerAdBlock = [] { return false; };
    // The screen has already appeared, so the fetch is asked for directly. Ads are enabled again
    // first, which leaves the block as the one closed gate.
    screen->fetchAndShowBannerAdIfNeeded();
    EXPECT_EQ(strategy->count("fetchBanner"), 0u);
    // Cleared so that the next check rests on the compress-video block alone; otherwise this one
    // would still stop the fetch and hide a failure.
    hub->shouldShowBannerAdBlock = nullptr;
    hub->shouldShowAdvertiseCompressVideoCheckBlock = [] { return false; };
    screen->fetchAndShowBannerAdIfNeeded();
    EXPECT_EQ(strategy->count("fetchBanner"), 0u);
}

TEST_F(BaseScreenTest, ADelayedBannerWaitsOnTheClock)
{
    screen->delay = 2;
    show();
    EXPECT_EQ(strategy->count("fetchBanner"), 0u);
    // The run loop's clock is moved by hand, just past the 2 second delay, so the test does not
    // really wait.
    tov::RunLoop::main().advance(2.1);
    EXPECT_EQ(strategy->count("fetchBanner"), 1u);
}

TEST_F(BaseScreenTest, AScreenLaysOutAgainWhenTheBannerChangesItsHeight)
{
    auto sized = BannerSizedScreen::create();
    sized->setAdsStrategyController(strategy);
    strategy->banner = tov::View::create({ 0, 0, 390, 50 });
    driver.window().setRootViewController(sized);
    driver.window().layoutIfNeeded();
    // Compares the content's bottom edge with the container's top: both at 760 for the 50 point
    // banner, both at 720 for the 90 point one.
    auto contentEndsOnTheBanner = [&] { return sized->content->frame().maxY() == sized->bannerParentView()->frame().minY(); };
    ASSERT_TRUE(sized->bannerParentView());
    EXPECT_TRUE(contentEndsOnTheBanner());
    // A taller banner arrives later (a reload after turning the device, say).
    strategy->lastCompletion(tov::View::create({ 0, 0, 390, 90 }));
    driver.window().layoutIfNeeded();
    EXPECT_TRUE(contentEndsOnTheBanner()) << sized->content->frame().maxY() << " vs " << sized->bannerParentView()->frame().minY();
    // The same height again needs no new layout pass.
    const int layouts = sized->layouts;
    // A different view of equal height: the container swaps its contents, but the height last told
    // is still 90, so no layout is requested.
    strategy->lastCompletion(tov::View::create({ 0, 0, 390, 90 }));
    driver.window().layoutIfNeeded();
    EXPECT_EQ(sized->layouts, layouts);
    sized->tempRemoveBannerAd();
    driver.window().layoutIfNeeded();
    EXPECT_EQ(sized->content->frame().maxY(), 844 - 34);
}

TEST_F(BaseScreenTest, RemovingTheBannerTellsZeroAndForgetsTheContainer)
{
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    show();
    // Held here because the screen drops its own reference on removal, and the test still has to
    // see that the container left the view tree.
    auto container = screen->bannerParentView();
    screen->tempRemoveBannerAd();
    EXPECT_EQ(strategy->count("removeBanner"), 1u);
    EXPECT_EQ(container->superview(), nullptr);
    EXPECT_FALSE(screen->isBannerViewShown());
    EXPECT_EQ(screen->heights.back(), 0);
}

TEST_F(BaseScreenTest, OnlyARealSizeChangeOnScreenRebuildsTheBanner)
{
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    show();
    // The view already has this size, so the call counts as no change.
    screen->bannerSizeWillChangeTo({ 390, 844 });
    EXPECT_EQ(strategy->count("reFetchBanner"), 0u);
    screen->bannerSizeWillChangeTo({ 844, 390 });
    EXPECT_EQ(strategy->count("reFetchBanner"), 1u);

    auto offScreen = RecordingScreen::create();
    offScreen->setAdsStrategyController(strategy);
    // Loads the view without putting it in a window, which is not enough to count as on screen.
    // The strategy is shared with the first screen, so its count has to stay at 1.
    offScreen->view();
    offScreen->bannerSizeWillChangeTo({ 844, 390 });
    EXPECT_EQ(strategy->count("reFetchBanner"), 1u);
}

TEST_F(BaseScreenTest, AppearancesCountTowardAnInterstitialWhichClearsTheCount)
{
    auto hub = ZKSettingsConfig::shareInstance();
    // The interstitial is asked for through the hub's strategy, not the screen's own, so the fake
    // is given to the hub as well.
    hub->setAdsStrategyController(strategy);
    // One below the last count that shows nothing: the first appearance makes 4 and asks for no
    // ad, the second makes 5 and does.
    tov::UserDefaults::standard()->setInteger(ZKSettingsConfig::kViewAppearForFullAdsKey, 3);
    show();
    EXPECT_EQ(storedCount(), 4);
    EXPECT_EQ(strategy->count("showInterstitial"), 0u);

    // An interstitial that was not shown leaves the count at 5, so the next appearance tries
    // again; one that was shown sets it back to 0.
    strategy->interstitialAnswer = false;
    auto second = RecordingScreen::create();
    driver.window().setRootViewController(second);
    EXPECT_EQ(storedCount(), 5);
    EXPECT_EQ(strategy->count("showInterstitial"), 1u);
    EXPECT_EQ(storedCount(), 5);

    strategy->interstitialAnswer = true;
    driver.window().setRootViewController(RecordingScreen::create());
    EXPECT_EQ(strategy->count("showInterstitial"), 2u);
    EXPECT_EQ(storedCount(), 0);

    screen->reduceCountForBrimvaleFullscreenAdDisplay();
    screen->reduceCountForBrimvaleFullscreenAdDisplay();
    // The count has no floor at zero: two reductions from 0 give -2, which puts the next ad two
    // appearances further off.
    EXPECT_EQ(storedCount(), -2);
}

TEST_F(BaseScreenTest, TheStartThresholdNeverReachesAFullScreenAd)
{
    auto hub = ZKSettingsConfig::shareInstance();
    hub->viewAppearCountForShowBrimvaleFullScreenAd = LLONG_MAX;
    // One below the threshold, the highest count that must still answer no. The same count passes
    // once the threshold is 5, until the ads gate closes.
    tov::UserDefaults::standard()->setInteger(ZKSettingsConfig::kViewAppearForFullAdsKey, LLONG_MAX - 1);
    EXPECT_FALSE(screen->shouldShowFullScreenAd());
    hub->viewAppearCountForShowBrimvaleFullScreenAd = 5;
    EXPECT_TRUE(screen->shouldShowFullScreenAd());
    hub->adsEnabled = false;
    EXPECT_FALSE(screen->shouldShowFullScreenAd());
}

TEST_F(BaseScreenTest, TheStoredCounterStopsAtItsEndsInsteadOfWrappingRound)
{
    auto defaults = tov::UserDefaults::standard();
    // One more than LLONG_MAX would be signed overflow, which is undefined in C++, so the counter
    // has to stay at its end.
    defaults->setInteger(ZKSettingsConfig::kViewAppearForFullAdsKey, LLONG_MAX);
    screen->increaseViewAppearCountForShowFullscreenAd();
    EXPECT_EQ(storedCount(), LLONG_MAX);
    EXPECT_TRUE(screen->shouldShowFullScreenAd()) << "a full counter still reaches the threshold";
    defaults->setInteger(ZKSettingsConfig::kViewAppearForFullAdsKey, LLONG_MIN);
    screen->reduceCountForBrimvaleFullscreenAdDisplay();
    // The hub has its own way to lower the same stored value, so both ways must stop at LLONG_MIN.
    ZKSettingsConfig::shareInstance()->decreaseViewAppearCountForShowFullscreenAd();
    EXPECT_EQ(storedCount(), LLONG_MIN);
}

TEST_F(BaseScreenTest, TurningTheDeviceRebuildsTheBannerAlongsideTheTransition)
{
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    show();
    auto scene = driver.window().windowScene();
    ASSERT_TRUE(scene);
    scene->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, false);
    // Gives the transition time to finish; the banner is rebuilt once for the turn, and the view
    // ends with its sides swapped.
    driver.advance(1);
    EXPECT_EQ(strategy->count("reFetchBanner"), 1u);
    EXPECT_EQ(screen->view()->frame().size, (tov::Size { 844, 390 }));
}

TEST_F(BaseScreenTest, AToastShowsOnTheScreenAndGoesAwayAfterItsTime)
{
    show();
    screen->showToastMessageAutoDismissAfter("Saved to Photos", 1.0);
    auto toast = tov::ProgressHUD::HUDForView(*screen->view());
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->detailsLabel()->text(), "Saved to Photos");
    driver.advance(0.9);
    EXPECT_TRUE(toast->superview());
    // 1.4 seconds in all: past the 1 second the toast stays, with time left for its animated
    // hiding before it leaves the view.
    driver.advance(0.5);
    EXPECT_FALSE(toast->superview());
}
