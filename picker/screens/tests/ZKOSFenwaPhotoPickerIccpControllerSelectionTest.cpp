/*
 * Covers selecting in the grid and what the Done button does with the selection, up to the
 * delegate's callbacks. A test opens a picker, selects by name, taps Done and then advances the
 * main run loop in small steps until a result, a failure or an empty operation queue shows up.
 * Results are fetched as queued requests, with the grid marked as fetching meanwhile. One photo
 * that exists only in the cloud keeps this phase open long enough to fail it, close the picker or
 * change the library in the middle.
 */
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>

namespace {

class GridDone : public picker_test::PickerScreens {
protected:
    // The photos a (only in iCloud, and larger than the library's cached thumbnails,
    // so its display image needs the download), b, c and d, in an image flow.
    void openFourPhotos()
    {
        openLibrary();
        const auto a = addPhoto("a.png", 1600, 1200);
        // The cloud-only photo is the slow one; without it Done could finish before a test has
        // looked at the state in between.
        ASSERT_FALSE(library->setAssetCloudOnly(a, true).isError());
        for (const char* name : { "b.png", "c.png", "d.png" })
            addPhoto(name);
        // A limit this high never stops the selection, so the tests using it deal with Done alone.
        present(makePicker(LLONG_MAX, false));
        ASSERT_EQ(grid()->models().size(), 4u);
    }
    int executingRequests() const
    {
        int executing = 0;
        // The queue also holds operations waiting for their turn. Counting those that execute
        // gives the number running at once.
        for (const auto& operation : grid()->operationQueue()->operations())
            executing += operation->isExecuting() ? 1 : 0;
        return executing;
    }
    std::shared_ptr<tov::AlertController> shownAlert() const
    {
        return std::dynamic_pointer_cast<tov::AlertController>(picker->presentedViewController());
    }
};

TEST_F(GridDone, ResultsArriveInSelectionOrderOnceWithAtMostThreeRequestsAtATime)
{
    openFourPhotos();
    // Here the slowest photo is selected first, so delivery in order of completion would put a.png
    // last instead of first.
    for (const char* name : { "a.png", "b.png", "c.png", "d.png" })
        tapSelect(name);
    ASSERT_EQ(selectedNames(), (std::vector<std::string> { "a.png", "b.png", "c.png", "d.png" }));
    driver->tap(*grid()->doneButton());
    EXPECT_TRUE(grid()->isFetchingMedia());
    // Done is disabled while it collects, so a second tap cannot start another round.
    EXPECT_FALSE(grid()->doneButton()->isEnabled());
    EXPECT_TRUE(picker->isProgressHUDShown());

    // b, c and d come long before a, whose download takes two seconds.
    int mostAtOnce = 0;
    bool syncAlertSeen = false;
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        // Sampled once per poll, so this is the highest number seen. It can miss a short peak, but
        // a value above the limit is always a real breach.
        mostAtOnce = std::max(mostAtOnce, executingRequests());
        syncAlertSeen |= grid()->iCloudAlert() != nullptr;
        tov::RunLoop::main().advance(0.05);
        return !delegate->calls.empty();
    }));
    driver->advance(1);
    EXPECT_LE(mostAtOnce, ZKOSFenwaPhotoPickerIccpController::kMaxConcurrentRequests);
    // Guards the check above: had no request been seen running, the upper limit would hold without
    // proving anything.
    EXPECT_GE(mostAtOnce, 1);
    EXPECT_TRUE(syncAlertSeen) << "a download shows the sync alert";
    // The exact list also shows that neither callback came twice.
    ASSERT_EQ(delegate->calls, (std::vector<std::string> { "photos a.png,b.png,c.png,d.png", "photos+infos 4" }));
    EXPECT_FALSE(delegate->pickerStillPresented[0]) << "the picker goes before the delegate hears";
    ASSERT_EQ(delegate->photos.size(), 4u);
    for (const auto& photo : delegate->photos)
        EXPECT_NE(photo, nullptr);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(GridDone, AnItemWhoseFinalResultHasNoImageEndsTheDoneWithTheICloudFailure)
{
    // Set before the library opens, so the download of a.png ends without an image.
    configuration.cloudDownloadsFail = true;
    openFourPhotos();
    tapSelect("b.png");
    // b.png can be fetched without a download, so the failure of one item must hold back the
    // other's result as well.
    tapSelect("a.png");
    driver->tap(*grid()->doneButton());
    ASSERT_TRUE(grid()->isFetchingMedia());
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return !grid()->isFetchingMedia();
    }));
    driver->advance(1);
    EXPECT_FALSE(grid()->isFetchingMedia());
    EXPECT_TRUE(grid()->doneButton()->isEnabled());
    EXPECT_FALSE(picker->isProgressHUDShown());
    // Dropping the failed item leaves b.png ready, so the user can tap Done again without it.
    EXPECT_EQ(selectedNames(), std::vector<std::string> { "b.png" }) << "the failed item is deselected";
    EXPECT_TRUE(delegate->calls.empty()) << "nothing is delivered";
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "iCloud sync failed");
    EXPECT_NE(host->presentedViewController(), nullptr) << "the picker stays open";
}

TEST_F(GridDone, SelectingAtTheLimitShowsTheAlertAndChangesNothing)
{
    openLibrary();
    for (const char* name : { "a.png", "b.png", "c.png" })
        addPhoto(name);
    present(makePicker(2, false));
    tapSelect("a.png");
    tapSelect("b.png");
    // The third pick meets the limit of 2 and must leave selection, cell and number as they were.
    tapSelect("c.png");
    driver->advance(1);
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Select a maximum of 2 photos");
    EXPECT_EQ(selectedNames(), (std::vector<std::string> { "a.png", "b.png" }));
    EXPECT_FALSE(cellNamed("c.png")->selectPhotoButton()->isSelected());
    EXPECT_EQ(grid()->numberLabel()->text(), "2");
}

TEST_F(GridDone, SeveralVideosComeBackThroughThePhotosCallbackWithTheirCovers)
{
    openLibrary();
    addVideo("x.mov", 2, std::nullopt, "2020-01-01T10:00:00Z");
    addVideo("y.mov", 2, std::nullopt, "2021-01-01T10:00:00Z");
    present(makePicker(LLONG_MAX, true));
    // Selected against the order of their dates, so the names in the callback show that selection
    // order counts.
    tapSelect("y.mov");
    tapSelect("x.mov");
    driver->tap(*grid()->doneButton());
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return !delegate->calls.empty();
    }));
    EXPECT_EQ(delegate->calls.front(), "photos y.mov,x.mov");
    ASSERT_EQ(delegate->photos.size(), 2u);
    EXPECT_NE(delegate->photos[0], nullptr);
}

TEST_F(GridDone, OneVideoPickedAloneComesBackThroughTheVideoCallback)
{
    openLibrary();
    addVideo("x.mov");
    auto made = makePicker(1, true);
    // Sent through the multiple-video path on purpose: with one video picked, the video callback
    // must still be used and not the photos one.
    made->allowPickingMultipleVideo = true;
    made->allowPreview = false;
    present(made);
    // Without previews a tap on the picture picks it, and with one pick Done follows.
    driver->tap(*cellNamed("x.mov"));
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return !delegate->calls.empty();
    }));
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "video x.mov with cover" });
}

TEST_F(GridDone, ClosingThePickerWhileDoneCollectsResultsReportsOnlyTheCancel)
{
    openFourPhotos();
    tapSelect("a.png");
    tapSelect("b.png");
    driver->tap(*grid()->doneButton());
    ASSERT_TRUE(grid()->isFetchingMedia());
    // The HUD covers the grid, not the bar: the user closes the picker while a downloads.
    driver->tap(*driver->findByIdentifier("picker.close"));
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return grid()->operationQueue()->operations().empty();
    }));
    // Gives a late result ample time to arrive; the delegate must still have heard the cancel and
    // nothing else.
    driver->advance(5);
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "cancel" });
    EXPECT_FALSE(grid()->isFetchingMedia());
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

// Counts the library's changes; registered after the grid, so it hears each one after it.
class ChangeCounter : public tov::PhotoLibraryChangeObserver {
public:
    void photoLibraryDidChange(const tov::PhotoChange&) override { ++changes; }
    // Atomic, so the count is right whichever thread reports the change.
    std::atomic<int> changes { 0 };
};

TEST_F(GridDone, ALibraryChangeWhileDoneCollectsResultsIsIgnored)
{
    openFourPhotos();
    tapSelect("a.png");
    tapSelect("b.png");
    auto counter = std::make_shared<ChangeCounter>();
    library->registerChangeObserver(counter);
    // Read before Done, so a refetch caused by the new photo would show as a higher count.
    const uint64_t fetches = grid()->completedFetchCount();
    driver->tap(*grid()->doneButton());
    ASSERT_TRUE(grid()->isFetchingMedia());

    addPhoto("late.png");
    // The counter hears the change after the grid does, so once it has counted, the grid has had
    // its chance to react.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return counter->changes > 0; }));
    driver->runUntilIdle();
    EXPECT_FALSE(grid()->isFetchingAssets());
    EXPECT_EQ(grid()->completedFetchCount(), fetches);
    // Still the four photos from opening; late.png is not taken in while Done is collecting.
    EXPECT_EQ(grid()->models().size(), 4u);

    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return !delegate->calls.empty();
    }));
    // The change must not disturb the running Done, which delivers its two photos as selected.
    EXPECT_EQ(delegate->calls.front(), "photos a.png,b.png");
}

}
