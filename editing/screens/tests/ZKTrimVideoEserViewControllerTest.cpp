/*
 * Drives the trim screen through a simulated device with real clips: knobs are dragged, the export
 * button is tapped, and the file that comes out is probed for length, size and sound. The fixture
 * opens the screen in a presented navigation stack, waits for its video items, and then waits for
 * the result screen to be pushed. The tests cover a plain export, the mode that only hands the
 * range back, a source file that disappears before the export, and a file that is no video.
 * Several tests open the screen more than once and dismiss the earlier one first.
 */
#include "EditScreensTestSupport.h"

#include "editing/screens/ZKEditEserOutputPath.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TrimKnobCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/ZKTimelineTrrmmView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressHUD.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

// Reads the range inside the callback and notes whether the screen was still presented at that
// moment, which proves the order of dismissal and report.
class RangeReader final : public ZKTrimVideoEserViewControllerDelegate {
public:
    int calls { 0 };
    // Starts as true and the times as -1, values the test does not expect, so a callback that
    // never came cannot pass for a correct one.
    bool presentedWhenCalled { true };
    double start { -1 };
    double stop { -1 };
    void trimVideoViewControllerDoneButtonTouched(ZKTrimRangeScreen& range) override
    {
        ++calls;
        // A cast to a reference throws for any other type, so the test would fail here if the
        // caller were not this screen.
        auto& screen = dynamic_cast<ZKTrimVideoEserViewController&>(range);
        // Counts as presented only while the navigation controller exists and still has a
        // presenter; after the dismissal either part may be gone.
        presentedWhenCalled = screen.navigationController() && screen.navigationController()->presentingViewController();
        start = range.startTime();
        stop = range.stopTime();
    }
};

struct TrimScreenTest : EditScreensTest {
    std::string source;
    std::shared_ptr<const PhotoAsset> asset;
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<ZKTrimVideoEserViewController> screen;

    // Every setting is made before the screen is presented, because presenting makes it appear and
    // load its video. A later call replaces screen and stack, so the previous screen has to be
    // dismissed by the test.
    void open(const std::string& url, const std::string& name, std::shared_ptr<const PhotoAsset> libraryAsset, bool compressTrim = false)
    {
        screen = ZKTrimVideoEserViewController::create();
        screen->setCurrentURL(url);
        screen->setSourceFileName(name);
        screen->setVideoAsset(libraryAsset);
        screen->setNextType(0);
        screen->setIsCompressTrim(compressTrim);
        stack = present(screen);
    }
    // The 10 s clip exists both as a file and as a library asset, so the screen gets a matching
    // pair.
    void openSource(bool compressTrim = false)
    {
        source = makeClip("clip.mp4", 10);
        asset = importVideo(source);
        open(source, "clip.mp4", asset, compressTrim);
    }
    // True once the screen has at least one video item. Exports and the removal of a source file
    // wait for this, so that the screen has really loaded its video.
    bool itemPrepared()
    {
        return test::runMainAndClockUntil([&] { return !screen->videoItems().empty(); }, 10, 0.05);
    }
    // Drags a knob of the screen's timeline so that its time becomes time.
    void dragKnob(bool start, double time)
    {
        auto& container = *screen->videoTimelineView()->timelineView();
        auto& range = container.trimView();
        auto knob = start ? range.startKnob : range.endKnob;
        const double y = container.bounds().size.height / 2;
        // The grab point lies 15 points inside the knob's left edge, at half the height of the
        // container.
        const double fromX = knob->frame().origin.x + 15;
        // A time is first turned into a place on the strip and then into a place on screen, which
        // takes the strip's current scrolling into account.
        const double target = range.stripToScreenPosition(range.timeToStripPosition(time));
        const Point from = container.convertPointToView({ fromX, y }, nullptr);
        // The finger travels the distance between the target and the knob's own position, so the
        // grab offset cancels out. With the knob at 100 and the target at 160 it moves 60 to the
        // right, wherever it took hold.
        const Point to = container.convertPointToView({ fromX + target - knob->knobPositionOnScreen, y }, nullptr);
        driver->drag(from, to, 0.3, 10);
        driver->advance(0.3);
    }
    // Taps the first item of the bar, which is the export button or, in trim-range mode, Done. The
    // check keeps front() from being called on an empty list.
    void tapExport()
    {
        auto items = driver->navigationBarItems(true);
        ASSERT_FALSE(items.empty());
        driver->tap(*items.front());
    }
    // Polls the top of the stack until the result screen is there. Returns null when the time runs
    // out, so callers must check it before use.
    std::shared_ptr<ZKSaveVideoFileEserViewController> waitForResult()
    {
        std::shared_ptr<ZKSaveVideoFileEserViewController> result;
        test::runMainAndClockUntil([&] {
            result = std::dynamic_pointer_cast<ZKSaveVideoFileEserViewController>(stack->topViewController());
            return result != nullptr;
        },
            30, 0.1);
        // Lets the push finish, so a pop or dismissal that follows starts from a settled stack.
        driver->runUntilAnimationsEnd(2);
        return result;
    }
};

// Names come from outside, so directories are cut off: "../x.mov" may only yield "x.mov". A name
// with nothing usable left, such as "dir/" or "..", becomes "Video.mp4".
TEST(ZKEditEserOutputPath, KeepsOnlyTheLastComponentAndFallsBackForEmptyNames)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = { { "clip.mp4", "clip.mp4" }, { "../x.mov", "x.mov" }, { "a/b/c.m4v", "c.m4v" }, { "", "Video.mp4" }, { ".", "Video.mp4" },
        { "..", "Video.mp4" }, { "dir/", "Video.mp4" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZKEditEserOutputPath::outputFileName(c.name), c.file);
    }
    // A range counts as set only with 0 <= start < stop <= duration. For a 10 s video 2 to 10 is
    // still valid, while 3 to 3 is empty and 10.5 lies past the end.
    struct Range {
        double start, stop, duration;
        bool set;
    };
    for (const Range r : { Range { 0, 0, 10, false }, Range { 2, 5, 10, true }, Range { 2, 10, 10, true }, Range { 3, 3, 10, false },
             Range { -1, 5, 10, false }, Range { 2, 10.5, 10, false } }) {
        SCOPED_TRACE(testing::Message() << r.start << "-" << r.stop);
        EXPECT_EQ(ZKTrimVideoEserViewController::isRangeSet(r.start, r.stop, r.duration), r.set);
    }
}

// Follows one screen from its first appearance over playing, stopping and dragging to the export,
// and then exports again from the same screen.
TEST_F(TrimScreenTest, ExportWritesTheChosenRangeIntoDocumentsAndPushesTheResult)
{
    openSource();
    ASSERT_TRUE(screen->videoTimelineView());
    const auto trim = screen->videoTimelineView()->container().currentTrim();
    EXPECT_EQ(trim.start, 0);
    EXPECT_NEAR(trim.end, 10, 0.05);
    EXPECT_TRUE(screen->isPlaying) << "the first appearance plays";
    EXPECT_TRUE(screen->videoTimelineView()->playing);
    ASSERT_TRUE(itemPrepared());

    // A stop of the timeline's own clears the flag with the icon: the next tap plays.
    screen->videoTimelineView()->stop();
    EXPECT_FALSE(screen->isPlaying);
    driver->tap(*screen->videoLayer());
    EXPECT_TRUE(screen->isPlaying);
    EXPECT_TRUE(screen->videoTimelineView()->playing);

    // Stop, then drag the knobs to about 2 s and 5 s.
    driver->tap(*screen->videoLayer());
    EXPECT_FALSE(screen->isPlaying);
    EXPECT_FALSE(screen->videoTimelineView()->playing);
    dragKnob(false, 5);
    dragKnob(true, 2);
    EXPECT_NEAR(screen->startTime(), 2, 0.05);
    EXPECT_NEAR(screen->stopTime(), 5, 0.05);

    tapExport();
    // Looked up directly after the tap, because the waiting view is gone again once the result is
    // shown.
    auto hud = screen->convertWaitingView();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), "Converting, please wait!");
    auto result = waitForResult();
    ASSERT_TRUE(result);
    EXPECT_FALSE(screen->convertWaitingView());
    EXPECT_EQ(result->videoFilePath(), (documents() / "clip.mp4").string());
    EXPECT_EQ(result->videoAsset(), asset);
    const auto written = probe(result->videoFilePath());
    // Compared with the range the screen reports, not with 3 s, so the 0.05 s allowed for each
    // knob does not add up here. The tolerance is about 0.043 s.
    EXPECT_NEAR(written.seconds, screen->stopTime() - screen->startTime(), 1.0 / 30 + 0.01);
    // Trimming may change the length only: the picture keeps its size and the sound track stays.
    EXPECT_EQ(written.size, probe(source).size);
    EXPECT_TRUE(written.audio);

    // Back and again: the next free name.
    stack->popViewController(false);
    driver->runUntilIdle();
    tapExport();
    result = waitForResult();
    ASSERT_TRUE(result);
    // The first export still lies in the documents folder, so the number goes in before the
    // extension instead of the file being overwritten.
    EXPECT_EQ(result->videoFilePath(), (documents() / "clip(1).mp4").string());
}

// Untouched knobs leave the range at 0 to 0, which isRangeSet refuses, so the export takes all 10
// s instead of an empty piece.
TEST_F(TrimScreenTest, UntouchedKnobsExportTheWholeVideoAndTrimRangeModeOnlyHandsTheRangeBack)
{
    openSource();
    ASSERT_TRUE(itemPrepared());
    EXPECT_EQ(screen->startTime(), 0);
    EXPECT_EQ(screen->stopTime(), 0);
    tapExport();
    auto result = waitForResult();
    ASSERT_TRUE(result);
    EXPECT_NEAR(probe(result->videoFilePath()).seconds, 10, 1.0 / 30 + 0.01);
    // The first screen must be gone before the second is presented from the same root.
    root->dismissViewController(false);
    driver->runUntilIdle();

    // Trim-range mode: Done dismisses first, then the delegate reads the range.
    auto reader = std::make_shared<RangeReader>();
    open(source, "clip.mp4", asset, true);
    screen->setDelegate(reader);
    // The screen plays on its first appearance, so this tap stops it before the knob is dragged.
    driver->tap(*screen->videoLayer());
    dragKnob(false, 6);
    // The folder already holds the first half's export, so the check compares listings instead of
    // expecting it to be empty.
    const auto before = filesIn(documents());
    tapExport();
    driver->runUntilAnimationsEnd(2);
    driver->advance(0.5);
    EXPECT_EQ(reader->calls, 1);
    EXPECT_FALSE(reader->presentedWhenCalled);
    // Only the end knob was dragged; the start is still 0 and the range runs from 0 to about 6.
    EXPECT_EQ(reader->start, 0);
    EXPECT_NEAR(reader->stop, 6, 0.05);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(stack->viewControllers().size(), 1u) << "nothing pushed";
    EXPECT_EQ(filesIn(documents()), before) << "no file written";
}

// The screen opens a copy that is deleted just before the export. Three cases follow: a usable
// library asset, no asset at all, and an asset whose download fails.
TEST_F(TrimScreenTest, AMissingSourceFallsBackToTheLibraryOrSaysFailed)
{
    source = makeClip("clip.mp4", 10);
    asset = importVideo(source);
    const std::string copy = (std::filesystem::path(folder) / "copy.mp4").string();
    // The original stays in place, so the later cases can make the same copy again.
    std::filesystem::copy_file(source, copy);
    open(copy, "clip.mp4", asset);
    // The copy has to be loaded before it is removed; that way the timeline works and only the
    // export meets the missing file.
    ASSERT_TRUE(itemPrepared());
    driver->tap(*screen->videoLayer());
    dragKnob(false, 5);
    dragKnob(true, 2);
    std::filesystem::remove(copy);
    tapExport();
    auto result = waitForResult();
    ASSERT_TRUE(result) << "the library's export session wrote the range";
    EXPECT_NEAR(probe(result->videoFilePath()).seconds, screen->stopTime() - screen->startTime(), 0.1);
    root->dismissViewController(false);
    driver->runUntilIdle();
    // Removed so that the later checks for an empty documents folder speak only of the failing
    // exports.
    std::filesystem::remove(result->videoFilePath());

    // No library asset: the first error, for 2 s, and no file anywhere.
    std::filesystem::copy_file(source, copy);
    open(copy, "clip.mp4", nullptr);
    ASSERT_TRUE(itemPrepared());
    std::filesystem::remove(copy);
    tapExport();
    // A failed export pushes no screen, so its end is recognised by the waiting view going away.
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return !screen->convertWaitingView(); }, 20, 0.05));
    const std::string toast = toastText(*screen->view());
    // A search that may only match at position 0 tests for the prefix; the size check below asks
    // that an error text follows it.
    EXPECT_EQ(toast.rfind("Failed: ", 0), 0u) << toast;
    EXPECT_GT(toast.size(), std::string("Failed: ").size());
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_TRUE(filesIn(documents()).empty());
    // The temporary folder is checked too, so a half-written export cannot stay behind unnoticed.
    EXPECT_TRUE(filesIn(Sandbox::current()->temporaryDirectory()).empty());
    driver->advance(2.5);
    EXPECT_EQ(toastText(*screen->view()), "");
    root->dismissViewController(false);
    driver->runUntilIdle();

    // A library asset the library cannot export: the same.
    configuration.cloudOnlyEverything = true;
    configuration.cloudDownloadsFail = true;
    configuration.cloudDownloadSeconds = 0.5;
    openLibrary();
    auto cloudOnly = PhotoAsset::fetchAssetsWithLocalIdentifiers({ asset->localIdentifier }).firstObject();
    ASSERT_TRUE(cloudOnly);
    std::filesystem::copy_file(source, copy);
    open(copy, "clip.mp4", cloudOnly);
    ASSERT_TRUE(itemPrepared());
    std::filesystem::remove(copy);
    tapExport();
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return !screen->convertWaitingView(); }, 30, 0.1));
    EXPECT_EQ(toastText(*screen->view()).rfind("Failed: ", 0), 0u);
    EXPECT_TRUE(filesIn(documents()).empty());
}

// Eleven bytes of plain text under a video name: the file exists but yields no duration, so no
// timeline is built and the alert's only way on is Back.
TEST_F(TrimScreenTest, AFileWithoutDurationShowsTheParseAlertAndBackClosesTheScreen)
{
    const std::string bogus = (std::filesystem::path(folder) / "notes.mp4").string();
    test::writeBytes(bogus, { 'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o' });
    open(bogus, "notes.mp4", nullptr);
    driver->runUntilAnimationsEnd(2);
    // The alert may hang on the navigation controller or on the screen itself; both are accepted.
    auto presented = stack->presentedViewController() ? stack->presentedViewController() : screen->presentedViewController();
    auto alert = std::dynamic_pointer_cast<AlertController>(presented);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Tips:");
    EXPECT_EQ(alert->message(), "Could not parse");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "Back");
    EXPECT_FALSE(screen->videoTimelineView());
    alert->actions()[0]->perform();
    driver->runUntilAnimationsEnd(2);
    driver->advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

}
