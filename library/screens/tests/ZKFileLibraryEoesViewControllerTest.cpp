/*
 * Drives the library screen as a user would: show() puts up the root, taps on rows push sub-folder
 * levels or present previews, and the tests read back the listed names, the selected row and the
 * navigation stack. Timers and animations move only with the driver, while changes on disk arrive
 * through a directory watcher and are awaited with runMainUntil. The chosen sort lives in the user
 * defaults, where the next screen picks it up. Screen size and device settings are global, so the
 * tests that change them put them back.
 */
#include "LibraryScreenTestSupport.h"

#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/shell/tests/FakeAdsStrategy.h"
#include "frame/shell/tests/FrameTestHelpers.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "library/screens/ZKFileEoesTableViewCell.h"
#include "library/screens/ZKFileLibHeadEoesView.h"
#include "platform/foundation/DirectoryWatcher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/RatingComponent.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"

#include <thread>

using namespace library_test;
using std::chrono::hours;
using std::chrono::seconds;

namespace {

using Screen = ZKFileLibraryEoesViewController;

// Answers -1 when nothing is stored, which cannot be mistaken for a sort, as those run from 0 to
// 2.
int64_t storedSort() { return ZKUserDefaultsConvenience::integerForKeyOr(*tov::UserDefaults::standard(), Screen::kFileSortTypeKey, -1); }

void chooseSort(tov::UITestDriver& driver, Screen& screen, int64_t index)
{
    auto control = screen.headView()->sortSegmentedControl();
    auto rect = control->rectForSegmentAtIndex(index);
    // Taps the middle of the segment in window coordinates, so the choice takes the same path as a
    // user's touch.
    driver.tap(control->convertPointToView({ rect.midX(), rect.midY() }, nullptr));
    driver.runUntilIdle();
}

}

TEST_F(LibraryScreenTest, FirstLaunchListsByTimeNewestFirstUnderTheFreeSpace)
{
    file("old.txt", hours(48));
    file("new.txt", hours(1));
    folder("middle");
    // Set after the folder is made, and between the two files' ages, so that a folder is seen to
    // sort among files by time.
    setModificationTime(inDocuments("middle"), hours(5));
    // The space the device reports, not what the disk has now.
    frametest::setDeviceSettings({ { ZKFileManagerPaths::kFreeDiskBytesSetting, "1610612736" } });
    show();
    // The label was filled during show(), so clearing the setting here leaves 1610612736 / 1024³ =
    // 1.50 GB on it.
    tov::DeviceSettings::setCurrent(tov::DeviceSettings::empty());
    EXPECT_EQ(root->currentSortType, 2);
    EXPECT_EQ(root->headView()->sortSegmentedControl()->selectedSegmentIndex(), 2);
    EXPECT_EQ(root->headView()->sortSegmentedControl()->titleForSegmentAtIndex(2), "Time");
    EXPECT_EQ(names(*root), (std::vector<std::string> { "new.txt", "middle", "old.txt" }));
    EXPECT_EQ(root->headView()->leftSpaceTitleLabel()->text(), "Free space");
    EXPECT_EQ(root->headView()->leftSpaceSizeLabel()->text(), "1.50 GB");
    EXPECT_EQ(root->title(), "My Creation");
    EXPECT_EQ(root->mTableView()->rowHeight, 60);
}

TEST_F(LibraryScreenTest, AStoredSortOutsideTheThreeListsByTime)
{
    file("old.txt", hours(48));
    file("new.txt", hours(1));
    tov::UserDefaults::standard()->setInteger(Screen::kFileSortTypeKey, 7);
    show();
    EXPECT_EQ(root->currentSortType, 2);
    EXPECT_EQ(root->headView()->sortSegmentedControl()->selectedSegmentIndex(), 2);
    EXPECT_EQ(names(*root), (std::vector<std::string> { "new.txt", "old.txt" }));
}

TEST_F(LibraryScreenTest, ASortChosenOnASubFolderIsStoredForTheNextScreenWhileTheParentKeepsItsOwn)
{
    file("A/b.txt", hours(1));
    file("A/a.txt", hours(2));
    file("B/y.txt", hours(1));
    file("B/x.txt", hours(2));
    folder("A");
    // Writing files into a folder changes the folder's own time, so this has to come after them.
    setModificationTime(inDocuments("A"), hours(3));
    folder("B");
    setModificationTime(inDocuments("B"), hours(4));
    file("z.txt", hours(10));
    show();
    tapRow(*root, "A");
    driver->runUntilAnimationsEnd();
    auto a = top();
    ASSERT_NE(a, root);
    EXPECT_EQ(names(*a), (std::vector<std::string> { "b.txt", "a.txt" }));
    // In A, b.txt is newer, so time gives b, a and name gives a, b; the changed order shows that
    // the tap took effect.
    chooseSort(*driver, *a, 0);
    EXPECT_EQ(storedSort(), 0);
    EXPECT_EQ(a->currentSortType, 0);
    EXPECT_EQ(names(*a), (std::vector<std::string> { "a.txt", "b.txt" }));

    a->onBackBarItemTouched();
    driver->runUntilAnimationsEnd();
    ASSERT_EQ(top(), root);
    tapRow(*root, "B");
    driver->runUntilAnimationsEnd();
    // By time this would be y.txt, x.txt; name order shows that the new level read the stored
    // sort.
    EXPECT_EQ(names(*top()), (std::vector<std::string> { "x.txt", "y.txt" }));
    top()->onBackBarItemTouched();
    driver->runUntilAnimationsEnd();

    // The root keeps listing by time when its folder changes.
    file("c.txt");
    // The watcher reports the new file in its own time, so the main loop is run until the fourth
    // row is there.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 4; }));
    // The new file leads, then come ages of 3, 4 and 10 hours; by name, A would be first.
    EXPECT_EQ(names(*root), (std::vector<std::string> { "c.txt", "A", "B", "z.txt" }));
    EXPECT_EQ(root->currentSortType, 2);
}

TEST_F(LibraryScreenTest, AFolderTapPushesItsLevelWithoutTheTabBarAndEndsDeselected)
{
    file("Holiday/clip.txt");
    show();
    tapRow(*root, "Holiday");
    driver->runUntilAnimationsEnd();
    auto level = top();
    ASSERT_NE(level, root);
    EXPECT_EQ(level->title(), "Holiday");
    EXPECT_EQ(level->parentFilePath(), inDocuments("Holiday"));
    EXPECT_TRUE(level->hidesBottomBarWhenPushed);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(names(*level), std::vector<std::string> { "clip.txt" });
    EXPECT_FALSE(root->mTableView()->indexPathForSelectedRow());
    // A sub-level's left items: back, then Delete all.
    auto left = level->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], level->backBarButtonItem);
    EXPECT_EQ(left[1], level->deleteAllBarButtonItem);
    // The root has nothing to go back to, so it carries Delete all alone.
    EXPECT_EQ(root->navigationItem()->leftBarButtonItems(), tov::NavigationItem::Items { root->deleteAllBarButtonItem });
}

TEST_F(LibraryScreenTest, AVideoTapCountsTheRunsResultsAndItsPreviewAsksForTheRatingOrAnInterstitialWhenClosed)
{
    struct Case {
        const char* what;
        bool ratingDue;
    };
    // Exactly one of the two follows the closing: the rating prompt when it is due, otherwise the
    // interstitial.
    for (auto c : { Case { "rating not due", false }, Case { "rating due", true } }) {
        SCOPED_TRACE(c.what);
        // Each round gets its own file name, as both rounds share one Documents folder.
        auto clip = file(std::string("clip") + (c.ratingDue ? "1" : "0") + ".mp4", seconds(0), std::string(64, 'v'));
        show();
        auto hub = ZKSettingsConfig::shareInstance();
        auto strategy = FakeAdsStrategy::create();
        hub->setAdsStrategyController(strategy);
        auto presenter = std::make_shared<frametest::RecordingPresenter>();
        tov::PromptPresenter::setDefaultPresenter(presenter);
        hub->eventsCountForPromptRate = 1;
        hub->initInfoForRate();
        tov::RatingComponent::shared()->applicationLaunched();
        auto rating = ZKAskForRateEorsManager::shareInstance();
        // The clip stands in this list twice among three entries, which is where the count of 2
        // below comes from.
        rating->lastEditFilePaths() = { clip, inDocuments("other.mp4"), clip };
        // Using up the run's allowance of prompts makes the rating not due.
        if (!c.ratingDue)
            rating->setHaveAskUserForRateCount(ZKAskForRateEorsManager::kMaximumPromptsPerRun);

        tapRow(*root, fs::path(clip).filename().string());
        EXPECT_EQ(rating->coreFuncUseCount(), 2);
        auto preview = std::dynamic_pointer_cast<ZKFilesPreviewEoesController>(root->presentedViewController());
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->fileModels().size(), 1u);
        EXPECT_EQ(preview->fileModels()[0]->filePath, clip);
        EXPECT_FALSE(root->mTableView()->indexPathForSelectedRow());

        driver->runUntilAnimationsEnd();
        preview->dismissViewController(false);
        driver->runUntilIdle();
        EXPECT_EQ(presenter->countFor(tov::RatingComponent::kServiceName), c.ratingDue ? 1u : 0u);
        EXPECT_EQ(strategy->count("showInterstitial"), c.ratingDue ? 0u : 1u);

        // The presenter and the shared managers are process-wide, so each round undoes them before
        // the next sets up its own.
        tov::PromptPresenter::setDefaultPresenter(nullptr);
        driver->window().setRootViewController(nullptr);
        driver->runUntilIdle();
        ZKSettingsConfig::resetShareInstance();
        ZKAskForRateEorsManager::resetShareInstance();
    }
}

TEST_F(LibraryScreenTest, AnyOtherFileOpensThePreviewWithNoBlock)
{
    auto notes = file("notes.txt");
    show();
    auto strategy = FakeAdsStrategy::create();
    ZKSettingsConfig::shareInstance()->setAdsStrategyController(strategy);
    tapRow(*root, "notes.txt");
    auto preview = std::dynamic_pointer_cast<ZKFilesPreviewEoesController>(root->presentedViewController());
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->fileModels().size(), 1u);
    EXPECT_EQ(preview->fileModels()[0]->filePath, notes);
    EXPECT_FALSE(root->mTableView()->indexPathForSelectedRow());
    driver->runUntilAnimationsEnd();
    preview->dismissViewController(false);
    driver->runUntilIdle();
    // Closing this preview brings no interstitial, unlike closing a video's.
    EXPECT_EQ(strategy->count("showInterstitial"), 0u);
}

TEST_F(LibraryScreenTest, NavigatingToAFileFindsItsLevel)
{
    file("top.txt");
    file("A/B/x.txt");
    file("A/a.txt");
    show();
    const auto x = inDocuments("A/B/x.txt");

    // A file directly in Documents while a sub-folder is shown: back to the root at once.
    tapRow(*root, "A");
    driver->runUntilAnimationsEnd();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    root->showAutoNavigationPath(inDocuments("top.txt"));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // With no transition running and the stack already short, the return to the root was not
    // animated.
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(selectedName(*root), "top.txt");

    // From the root: A and B are pushed, only B animated; B highlights x once listed.
    root->showAutoNavigationPath(x);
    // Root, A and B are on the stack at once, before any animation has run.
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_TRUE(navigation->isTransitioning());
    auto a = std::dynamic_pointer_cast<Screen>(navigation->viewControllers()[1]);
    auto b = top();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parentFilePath(), inDocuments("A"));
    EXPECT_EQ(b->parentFilePath(), inDocuments("A/B"));
    EXPECT_TRUE(b->hidesBottomBarWhenPushed && a->hidesBottomBarWhenPushed);
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(selectedName(*b), "x.txt");
    // The pending path is used up by the highlight, so it is not applied twice.
    EXPECT_TRUE(b->highlightCellFilepath.empty());

    // A/B on top: only the highlight.
    b->mTableView()->deselectRowAtIndexPath({ 0, 0 }, false);
    // The row was just deselected, so the selection found below can only come from this call.
    root->showAutoNavigationPath(x);
    EXPECT_EQ(top(), b);
    EXPECT_EQ(selectedName(*b), "x.txt");

    // A screen that is not the library's on top: nothing.
    auto other = tov::ViewController::create();
    navigation->pushViewController(other, false);
    root->showAutoNavigationPath(inDocuments("A/a.txt"));
    EXPECT_EQ(navigation->topViewController(), other);
    // Root, A, B and the foreign screen: nothing was pushed or popped.
    EXPECT_EQ(navigation->viewControllers().size(), 4u);
    root->showAutoNavigationPath(std::nullopt);
}

TEST_F(LibraryScreenTest, CopiedFilesNavigateTwoSecondsLaterAndATwinkleEndsAfterOneSecond)
{
    show();
    file("A/shared.txt");
    // The notification's object is the path in its related form, not the full one, so the screen
    // has to resolve it before navigating.
    auto relative = ZKFileManagerPaths::relatedFilePathForFullFilePath(inDocuments("A/shared.txt"));
    tov::NotificationCenter::defaultCenter()->post({ ZKJXFileEoesLibrary::kCopiedFilesNotification, std::make_shared<std::string>(*relative), {} });
    // 1.9 s is short of the two-second delay; the next 0.2 s make 2.1 and cross it.
    driver->advance(1.9);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    driver->advance(0.2);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(selectedName(*top()), "shared.txt");

    // An empty object navigates nowhere.
    navigation->popToRootViewController(false);
    tov::NotificationCenter::defaultCenter()->post({ ZKJXFileEoesLibrary::kCopiedFilesNotification, std::make_shared<std::string>(), {} });
    driver->advance(3);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    file("b.txt");
    // The listing must hold b.txt before its row can be selected.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 2; }));
    root->showCellSelectStateTwinklingForFilePath(inDocuments("b.txt"));
    EXPECT_EQ(selectedName(*root), "b.txt");
    driver->advance(0.9);
    EXPECT_EQ(selectedName(*root), "b.txt");
    // 0.9 + 0.2 = 1.1 s, just past the twinkle's one second.
    driver->advance(0.2);
    EXPECT_EQ(selectedName(*root), "");
}

TEST_F(LibraryScreenTest, TheWatcherFollowsTheFolderAndAGoneScreenHearsNothing)
{
    file("A/first.txt");
    show();
    tapRow(*root, "A");
    driver->runUntilAnimationsEnd();
    auto a = top();

    // A file written from another thread appears with no reload call.
    std::thread writer([&] { writeFile(inDocuments("A/second.txt")); });
    // Joined at once, so the file is complete and what follows waits on the watcher alone.
    writer.join();
    ASSERT_TRUE(tov::test::runMainUntil([&] { return a->fileModels.size() == 2; }));

    // The shown folder removed: the root drops it, the level neither crashes nor lists.
    fs::remove_all(inDocuments("A"));
    // Both screens have to notice: the root through its emptied list, the level through a watcher
    // that has stopped.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.empty() && !a->directoryWatcher()->isWatching(); }));
    // Reloading by hand goes at a folder that no longer exists and must give an empty list.
    a->reloadCompressVideoFileLibTableViewDatasourceFilesData();
    EXPECT_TRUE(a->fileModels.empty());
    a->onBackBarItemTouched();
    driver->runUntilAnimationsEnd();

    // A popped screen lets go of its watcher and hears nothing more.
    file("B/one.txt");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 1; }));
    tapRow(*root, "B");
    driver->runUntilAnimationsEnd();
    auto b = top();
    ASSERT_EQ(names(*b), std::vector<std::string> { "one.txt" });
    ASSERT_NE(b->directoryWatcher(), nullptr);
    b->onBackBarItemTouched();
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(b->directoryWatcher(), nullptr);
    file("B/two.txt");
    file("marker.txt");
    // marker.txt is written after B/two.txt, so once the root lists it beside B, a watcher still
    // on B would have had its chance to report.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 2; }));
    driver->runUntilIdle();
    EXPECT_EQ(b->fileModels.size(), 1u);
}

TEST_F(LibraryScreenTest, TheTableLeavesRoomForTheBanner)
{
    show();
    const double height = root->view()->bounds().size.height;
    root->setBannerAdViewHeight(50);
    auto frame = root->mTableView()->frame();
    EXPECT_EQ(frame.origin.y, 0);
    EXPECT_EQ(frame.size.width, root->view()->bounds().size.width);
    // What is left after the banner's bottom offset and its 50 points goes to the table, from the
    // top edge down.
    EXPECT_DOUBLE_EQ(frame.size.height, height - root->bannerAdViewBottomOffsetFromBrimvaleSuperView() - 50);
}

TEST_F(LibraryScreenTest, TabletRowsAreNinetyPointsWithTheTabletLayout)
{
    // The tablet has to be current before show() builds the table with its row height.
    tov::Screen::main().configure(tov::Screen::tablet());
    file("clip.mp4", seconds(0), std::string(64, 'v'));
    show();
    EXPECT_EQ(root->mTableView()->rowHeight, 90);
    auto cell = std::dynamic_pointer_cast<ZKFileEoesTableViewCell>(root->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size.height, 90);
    // 60 is the phone's whole row height, so an icon taller than that can only come from the
    // tablet layout.
    EXPECT_GT(cell->iconImageView()->frame().size.height, 60);
    tov::Screen::main().configure(tov::Screen::phone());
}
