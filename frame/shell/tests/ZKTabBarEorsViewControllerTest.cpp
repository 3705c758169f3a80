/*
 * Starts the whole app in the test process and checks what comes of it: the tabs, the work folder,
 * the search item, the hub's start values, and how a tab change leads to a rating prompt or an
 * interstitial. The tests share one fixture, whose launch() has to run before tabs() or tapTab(),
 * because these go through the delegate's window and the driver built on it. The hub, rating
 * component, locale and application are shared by the process, so state is set on them directly,
 * before launch where start-up must see it and after launch where a fake takes over. Delayed work
 * is reached by advancing the main run loop, not by sleeping.
 */
#include "frame/shell/ZKTabBarEorsViewController.h"

#include "FakeAdsStrategy.h"
#include "FrameTestHelpers.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/shell/AppDelegate.h"
#include "frame/shell/ZKMainNewDoesViewController.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/SearchableIndex.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "settings/screens/ZKSettingsEorsViewController.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Launches the app as the process entry does and drives its window.
struct StartUpTest : testing::Test {
    // Empty until launch(); tabs() reads the window through it at each call.
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<tov::UITestDriver> driver;
    tov::RunLoop& loop = tov::RunLoop::main();

    // The order matters: the static initialize() comes first, the delegate is set before the
    // application launches, and the driver comes last because it takes the delegate's window. The
    // closing runUntilIdle() lets work queued by the launch settle before a test looks at the
    // result.
    void launch()
    {
        AppDelegate::initialize();
        delegate = AppDelegate::create();
        tov::Application::shared().setDelegate(delegate);
        tov::Application::shared().launch();
        driver = std::make_unique<tov::UITestDriver>(delegate->window);
        driver->runUntilIdle();
    }
    // Gives null when the root is of another type, so the first test asserts on the result before
    // using it.
    std::shared_ptr<ZKTabBarEorsViewController> tabs()
    {
        return std::dynamic_pointer_cast<ZKTabBarEorsViewController>(delegate->window->rootViewController());
    }
    // Taps the item's view instead of setting the selected index, so the change takes the path of
    // a user's touch. The index counts from 0.
    void tapTab(size_t index) { driver->tap(*tabs()->tabBar()->itemView(index)); }
};

}

TEST_F(StartUpTest, ThreeTabsInOrderWithTheirTitlesAndImagesInTheirOwnColours)
{
    launch();
    auto root = tabs();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->viewControllers().size(), 3u);
    EXPECT_EQ(root->selectedIndex(), 0u);
    EXPECT_EQ(root->fullScreenPopupAdDisplayCount, 0);
    struct Expected {
        const char* title;
        // A predicate, because the class wanted by dynamic_cast differs per row and cannot be
        // stored as plain data.
        std::function<bool(tov::ViewController*)> isRoot;
    };
    const Expected expected[] = {
        { "Tovanique", [](tov::ViewController* c) { return dynamic_cast<ZKMainNewDoesViewController*>(c) != nullptr; } },
        { "My Creation", [](tov::ViewController* c) { return dynamic_cast<ZKFileLibraryEoesViewController*>(c) != nullptr; } },
        { "More", [](tov::ViewController* c) { return dynamic_cast<ZKSettingsEorsViewController*>(c) != nullptr; } },
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title);
        // Each tab holds a navigation controller, and the screen itself is the top of its stack.
        // The assert stops the test before a null is dereferenced below.
        auto navigation = std::dynamic_pointer_cast<tov::NavigationController>(root->viewControllers()[i]);
        ASSERT_TRUE(navigation);
        EXPECT_TRUE(expected[i].isRoot(navigation->topViewController().get()));
        const auto& item = navigation->tabBarItem();
        EXPECT_EQ(item->title(), expected[i].title);
        EXPECT_TRUE(item->image());
        EXPECT_TRUE(item->selectedImage());
        // Equal images would leave the selected tab with the same picture as the others.
        EXPECT_NE(item->image(), item->selectedImage());
        // AlwaysOriginal draws the image in its own colours; otherwise the bar could tint it.
        EXPECT_EQ(item->renderingMode(), tov::ImageRenderingMode::AlwaysOriginal);
    }
    EXPECT_EQ(root->moreStr, "More");
    // Index 0 is selected at this point, so the first tab's controller decides the status bar
    // style.
    EXPECT_EQ(root->childViewControllerForStatusBarStyle(), root->viewControllers()[0]);
    EXPECT_TRUE(tov::Application::shared().idleTimerDisabled);
    EXPECT_EQ(FenwaImagePickerConfig::sharedInstance()->appAlbumName(), std::optional<std::string>("Compressed"));
    EXPECT_TRUE(tov::AnalyticsClient::shared()->isConfigured());
    EXPECT_TRUE(ZKSettingsConfig::shareInstance()->showFullAdBlock());
    EXPECT_TRUE(ZKSettingsConfig::shareInstance()->shouldShowAppOpenAdBlock());
}

TEST_F(StartUpTest, TheWorkFolderIsMadeAndTmpIsClearedOneSecondAfterTheTabsLoad)
{
    const fs::path tmpFile = tov::Sandbox::current()->temporaryDirectory() / "left-over.mp4";
    const fs::path work = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    // Removed first, so that finding the folder after launch proves that the launch made it.
    fs::remove_all(work);
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the app starts.
    std::ofstream(tmpFile) << "x";
    launch();
    EXPECT_TRUE(fs::is_directory(work));
    // The two steps bracket the delay: at 0.9 s the file must still be there, and at 0.9 + 0.2 =
    // 1.1 s the one second has passed.
    loop.advance(0.9);
    EXPECT_TRUE(fs::exists(tmpFile));
    loop.advance(0.2);
    // Polled, since the removal need not be finished the moment the timer fires.
    EXPECT_TRUE(tov::test::runMainUntil([&] { return !fs::exists(tmpFile); }));
    // Only the contents go; the temporary folder itself has to survive.
    EXPECT_TRUE(fs::is_directory(tov::Sandbox::current()->temporaryDirectory()));
}

TEST_F(StartUpTest, TheSearchItemIsRegistered)
{
    launch();
    auto index = tov::SearchableIndex::defaultSearchableIndex();
    std::vector<tov::SearchableItem> items;
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        auto stored = index->storedItems();
        // A failed read counts as empty, so the poll tries again and value() is not called on an
        // error. The last list read stays in items for the checks below.
        items = stored.isError() ? std::vector<tov::SearchableItem> {} : stored.value();
        return !items.empty();
    }));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].uniqueIdentifier, "brimvale.app.keywords");
    EXPECT_EQ(items[0].domainIdentifier, "com.pellicorn.tovanique.keywords");
    EXPECT_EQ(items[0].attributeSet.contentType, "public.data");
    EXPECT_EQ(items[0].attributeSet.title, "Skerrow");
    EXPECT_EQ(items[0].attributeSet.contentDescription, "Compress photo,mp4,mov,file size");
    // Pins the size of the keyword list, so adding or removing a keyword means changing this
    // number too.
    EXPECT_EQ(items[0].attributeSet.keywords.size(), 162u);
}

// Runs initialize() alone, without launching, once per row on freshly reset state.
TEST_F(StartUpTest, HubStartValuesFollowTheRegionAndTheFirstUseAge)
{
    struct Case {
        const char* region;
        // Hours since the first use; negative: never used.
        double usedHoursAgo;
        int64_t strategyType;
        bool houseBanner;
        bool appOpenAds;
    };
    // The lower-case "cn" row shows that letter case does not matter: it gets 5 like "CN". The 23
    // and 25 hour rows sit on either side of the point where app open ads stop, and a user with no
    // first use gets none either.
    const Case cases[] = {
        { "US", -1, 0, true, false },
        { "cn", -1, 5, false, false },
        { "CN", 2, 5, false, true },
        { "FR", 23, 0, true, true },
        { "DE", 25, 0, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + std::to_string(c.usedHoursAgo));
        // Clears the stored state and then drops the shared object, so the first use of an earlier
        // row cannot leak into this one.
        tov::RatingComponent::shared()->resetStoredState();
        tov::RatingComponent::resetShared();
        // A negative age skips this block and leaves no first use recorded. For 2 hours the clock
        // moves on by 2 * 3600 = 7200 seconds after the recorded launch.
        if (c.usedHoursAgo >= 0) {
            tov::RatingComponent::shared()->applicationLaunched();
            loop.advance(c.usedHoursAgo * 3600);
        }
        // Region and age have to be in place, and the hub and the initialization state reset,
        // before initialize() runs, since the values checked below come from that call.
        tov::Locale::setRegionOverride(c.region);
        ZKSettingsConfig::resetShareInstance();
        AppDelegate::resetInitialization();
        AppDelegate::initialize();
        auto hub = ZKSettingsConfig::shareInstance();
        EXPECT_EQ(hub->strategyType, c.strategyType);
        // A house banner is expected exactly when the image name is not empty, hence the negation.
        EXPECT_EQ(hub->customBannerAdImageName.empty(), !c.houseBanner);
        EXPECT_EQ(hub->shouldShowAppOpenAd, c.appOpenAds);
        EXPECT_EQ(hub->viewAppearCountForShowBrimvaleFullScreenAd, LLONG_MAX);
        EXPECT_EQ(hub->timeIntervalBetweenBrimvaleInterstitials, 75);
        EXPECT_EQ(hub->eventsCountForPromptRate, 1);
        EXPECT_EQ(hub->tencentInterstitialAdDisplayType, 2);
        EXPECT_EQ(hub->admobAdKeyWords.size(), 10u);
        EXPECT_EQ(hub->fadebackAppName, "Brimvale");
        EXPECT_FALSE(hub->shouldBrimvaleInterstitialAdFromBackground);
        EXPECT_TRUE(hub->shouldShowMoreAd);
        EXPECT_EQ(hub->currentAppID(), AppDelegate::kAppStoreIdentifier);
    }
}

TEST_F(StartUpTest, TabChangesShowAtMostTwoInterstitials)
{
    launch();
    auto strategy = FakeAdsStrategy::create();
    // The fake agrees to every interstitial, so it is the tab controller's own limit that stops
    // the third and fourth of the four changes.
    strategy->interstitialAnswer = true;
    ZKSettingsConfig::shareInstance()->setAdsStrategyController(strategy);
    tapTab(1);
    tapTab(2);
    tapTab(0);
    tapTab(1);
    EXPECT_EQ(tabs()->selectedIndex(), 1u);
    EXPECT_EQ(strategy->count("showInterstitial"), 2u);
    EXPECT_EQ(tabs()->fullScreenPopupAdDisplayCount, 2);
}

TEST_F(StartUpTest, ATabChangeWithTheRatingDueAsksForTheRatingAndShowsNoInterstitial)
{
    launch();
    auto presenter = std::make_shared<frametest::RecordingPresenter>();
    tov::PromptPresenter::setDefaultPresenter(presenter);
    auto strategy = FakeAdsStrategy::create();
    strategy->interstitialAnswer = true;
    ZKSettingsConfig::shareInstance()->setAdsStrategyController(strategy);
    auto gate = ZKAskForRateEorsManager::shareInstance();
    // One use is enough to make the rating due, as the hub's eventsCountForPromptRate starts at 1.
    gate->setCoreFuncUseCount(1);
    tapTab(1);
    EXPECT_EQ(presenter->countFor(tov::RatingComponent::kServiceName), 1u);
    EXPECT_EQ(strategy->count("showInterstitial"), 0u);
    // A change that asks for the rating leaves the count of shown interstitials untouched.
    EXPECT_EQ(tabs()->fullScreenPopupAdDisplayCount, 0);
    loop.advance(1.6);
    // The use is spent: the next change may show an interstitial.
    tapTab(2);
    EXPECT_EQ(strategy->count("showInterstitial"), 1u);
}

TEST_F(StartUpTest, ATabletOnSystem18GetsACompactWidth)
{
    // Set before launch(), so the tab controller is built on the tablet settings.
    frametest::setDeviceSettings({ { "idiom", "tablet" }, { "system_version", "18.0" } });
    launch();
    EXPECT_EQ(tabs()->traitOverrides().horizontalSizeClass, tov::UserInterfaceSizeClass::Compact);
}

TEST_F(StartUpTest, EveryActivationRunsTheStartUpChainOnce)
{
    frametest::setDeviceSettings({ { "network", "none" } });
    launch();
    // Launching alone leaves this empty; the first activation below fills it.
    EXPECT_FALSE(ZKSettingsConfig::shareInstance()->internetReachability);
    driver->becomeActive();
    auto reachability = ZKSettingsConfig::shareInstance()->internetReachability;
    ASSERT_TRUE(reachability);
    // Going to the background makes the next becomeActive() a real second activation, which must
    // keep the same object instead of making another.
    driver->enterBackground();
    driver->becomeActive();
    EXPECT_EQ(ZKSettingsConfig::shareInstance()->internetReachability, reachability);
}
