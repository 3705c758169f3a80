/*
 * Tests splitting a video from the pure functions that turn markers or a typed length into
 * segments, through the screen that edits them, to real runs on a shared queue. A run that
 * succeeds writes one numbered file per segment and then pushes the result screen; if a segment
 * fails, a toast appears instead once the run is over. Because the queue is shared between tests,
 * the fixture waits for it to empty before it is taken down.
 */
#include "EditScreensTestSupport.h"

#include "compression/sheets/ZKCompressRunEmslTracker.h"
#include "editing/engine/ZKSplitAssetOperationDoesQueue.h"
#include "editing/screens/ZKOSSplitVideoViewController.h"
#include "editing/screens/ZKSplitVideoDoesTableViewCell.h"
#include "editing/screens/ZKSplitVideoEndDoesViewController.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesScroller.h"
#include "timeline/ZKOSTimelineDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;
using Segment = ZKOSSplitVideoViewController::Segment;

namespace {

// Exports and split runs are real encodes, which a loaded machine may take minutes
// over; the wall-time cap only stops a hang.
constexpr double kEncodeWallSeconds = 600;

// Each segment must begin where the previous one ends, which rules out gaps and overlaps. The
// count is asserted first because the loop indexes both vectors; a mismatch leaves this helper,
// but the calling test goes on.
void expectLengths(const std::vector<Segment>& segments, const std::vector<double>& expected)
{
    ASSERT_EQ(segments.size(), expected.size());
    double begin = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(segments[i].begin, begin, 1e-9) << "segments tile the video, " << i;
        EXPECT_NEAR(segments[i].length, expected[i], 1e-9) << i;
        begin += segments[i].length;
    }
}

// Markers up to 0.5 s and those at or past the end are dropped, and the rest are sorted. Markers
// at 4 and 9.95 in 10 s would give 4, 5.95 and 0.05; the last piece is too short and joins the one
// before it, giving 4 and 6. The 0.2 left after 9.8 is long enough to stand alone. A zero duration
// gives no segments.
TEST(SplitPoints, FreeModeKeepsMarkersInsideTheVideoAndMergesATooShortTail)
{
    struct Case {
        const char* name;
        std::vector<double> markers;
        double duration;
        std::vector<double> lengths;
    };
    const Case cases[] = {
        { "no markers: the whole video", {}, 10, { 10 } },
        { "at 0.3 s: ignored", { 0.3 }, 10, { 10 } },
        { "at 0.5 s: ignored", { 0.5 }, 10, { 10 } },
        { "0.2 s before the end", { 9.8 }, 10, { 9.8, 0.2 } },
        { "at the very end", { 10 }, 10, { 10 } },
        { "past the end", { 12 }, 10, { 10 } },
        { "0.05 s before the end: joins", { 4, 9.95 }, 10, { 4, 6 } },
        { "out of order", { 6, 3 }, 10, { 3, 3, 4 } },
        { "no duration", { 3 }, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectLengths(ZKOSSplitVideoViewController::freeModeSegments(c.markers, c.duration), c.lengths);
    }
}

TEST(SplitPoints, AutoModeCutsEveryNSeconds)
{
    struct Case {
        double duration;
        int64_t seconds;
        std::vector<double> lengths;
    };
    const Case cases[] = {
        { 25.5, 10, { 10, 10, 5.5 } },
        { 30, 10, { 10, 10, 10 } },
        { 7.9, 7, { 7, 0.9 } },
        { 10, 10, { 10 } },
        { 10.05, 5, { 5, 5.05 } },
        { 0.8, 0, {} },
        { 10, -1, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " by " << c.seconds);
        expectLengths(ZKOSSplitVideoViewController::autoModeSegments(c.duration, c.seconds), c.lengths);
    }
}

// Signs, spaces and decimal points are refused, not skipped. The value must be above 0 and
// strictly below the duration: 12 passes at 12.5 s but not at 12.0 s. A number too large for
// int64_t gives no value instead of wrapping.
TEST(SplitPoints, TheTypedLengthIsWholeDigitsBelowTheDuration)
{
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    const Case cases[] = {
        { "08", 8 },
        { "8", 8 },
        { "8.5", std::nullopt },
        { "+8", std::nullopt },
        { " 8", std::nullopt },
        { "", std::nullopt },
        { "0", std::nullopt },
        { "12", 12 },
        { "13", std::nullopt },
        { "99999999999999999999999", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZKOSSplitVideoViewController::parseAutoSeconds(c.text, 12.5), c.value);
    }
    EXPECT_EQ(ZKOSSplitVideoViewController::parseAutoSeconds("12", 12.0), std::nullopt) << "not below the duration";
    EXPECT_EQ(ZKOSSplitVideoViewController::waitingLabelText(2, 5), "Spliting, please waiting 2/5");
    EXPECT_EQ(ZKCompressRunEmslTracker::progressDetailText(0.425f), "Keep the application in the foreground, 42.5%");
}

struct SplitScreenTest : EditScreensTest {
    std::string source;
    std::shared_ptr<const PhotoAsset> photo;
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<ZKOSSplitVideoViewController> screen;

    void TearDown() override
    {
        // Segments of a run still in the queue write into this test's Documents.
        test::runMainAndClockUntil([] { return ZKSplitAssetOperationDoesQueue::sharedQueue()->operationCount() == 0; }, 30, 0.05,
            kEncodeWallSeconds);
        driver->runUntilIdle();
        EditScreensTest::TearDown();
    }
    // Pushed as the home screen pushes it: the library video's file asset, its URL and
    // name, and a model of the library asset.
    void open(double seconds, const std::string& name = "clip.mp4")
    {
        source = makeClip(name, seconds);
        // The clip is handed over both as a file and as a library video. Runs depend on the
        // library one, which is why deleting it later makes segments fail.
        photo = importVideo(source);
        ASSERT_TRUE(photo);
        screen = ZKOSSplitVideoViewController::create();
        auto asset = Asset::createWithURL(source);
        screen->setAsset(asset);
        screen->setUrl(asset->url());
        screen->setSourceFileName(name);
        screen->setZkAssetModel(ZKAssetEmslModel::modelWithAsset(photo));
        stack = present(ViewController::create());
        stack->pushViewController(screen, true);
        driver->runUntilAnimationsEnd(2);
    }
    ZKOSFrameImagesDoesView& strip() const { return screen->videoTimelineView()->container().splitScroller().splitStrip(); }
    std::vector<std::string> markerLabels() const
    {
        std::vector<std::string> labels;
        for (const auto& label : strip().splitViewText)
            labels.push_back(label->text());
        return labels;
    }
    void pauseAt(double seconds)
    {
        // The button toggles, so it is tapped only during playback; tapping it while paused would
        // start the video and carry the play-head away.
        if (screen->playButtonStatus())
            driver->tap(*screen->playButton());
        screen->videoTimelineView()->moveTo(seconds, false);
        driver->advance(0.1);
    }
    void tapDone()
    {
        auto items = driver->navigationBarItems(true);
        ASSERT_FALSE(items.empty());
        driver->tap(*items.front());
    }
    std::shared_ptr<ZKSplitVideoEndDoesViewController> resultScreen() const
    {
        return std::dynamic_pointer_cast<ZKSplitVideoEndDoesViewController>(stack->topViewController());
    }
    std::vector<std::string> segmentFiles() const
    {
        auto names = filesIn(documents());
        // The underscore before the number, as in clip_1.mp4, marks a segment file, so a source
        // name given to open must not contain one. Sorting removes the dependence on directory
        // order.
        std::erase_if(names, [](const std::string& name) { return name.find('_') == std::string::npos; });
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs until the run is over, recording every label the HUD showed.
    std::vector<std::string> runSplit()
    {
        std::vector<std::string> labels;
        // Call this after Done has started a run; with none under way the wait ends at its first
        // poll.
        test::runMainAndClockUntil(
            [&] {
                if (auto hud = screen->importWaitingView()) {
                    const std::string text = hud->label()->text();
                    // Polling sees the same text many times, so a label is kept only when it
                    // differs from the last one.
                    if (labels.empty() || labels.back() != text)
                        labels.push_back(text);
                }
                return !screen->isSplitting();
            },
            60, 0.02, kEncodeWallSeconds);
        driver->runUntilAnimationsEnd(2);
        return labels;
    }
};

TEST_F(SplitScreenTest, MarkersAtThePlayheadSplitTheVideoIntoTheResultRows)
{
    open(10);
    EXPECT_TRUE(screen->playButtonStatus()) << "playback starts at once";
    EXPECT_TRUE(screen->videoTimelineView()->playing);
    EXPECT_EQ(screen->autoDetailLabel()->text(), "10");

    auto& scroller = *screen->videoTimelineView()->container().scroller();
    EXPECT_TRUE(scroller.multipleTouchEnabled);

    pauseAt(3);
    EXPECT_FALSE(screen->playButtonStatus());
    driver->tap(*screen->splitButton());
    EXPECT_EQ(markerLabels(), std::vector<std::string> { "3" });
    // The tag follows what the next tap does: 1 removes the marker under the play-head, 0 tries to
    // add one.
    EXPECT_EQ(screen->splitButton()->tag, 1) << "delete state on the new marker";
    EXPECT_FALSE(scroller.multipleTouchEnabled) << "the first accepted tap ends pinch zoom";

    // The timeline's hit reports move the button as the play-head moves.
    pauseAt(4.5);
    EXPECT_EQ(screen->splitButton()->tag, 0);
    pauseAt(3);
    EXPECT_EQ(screen->splitButton()->tag, 1);

    pauseAt(6);
    driver->tap(*screen->splitButton());
    EXPECT_EQ(markerLabels(), (std::vector<std::string> { "3", "6" }));

    pauseAt(6.5);
    // Half a second from the marker at 6 is too far to count as being on it, so the button still
    // offers to add, yet too near for a new split.
    ASSERT_EQ(screen->splitButton()->tag, 0);
    driver->tap(*screen->splitButton());
    EXPECT_EQ(markerLabels().size(), 2u) << "within 1 s of the marker at 6 s";
    EXPECT_EQ(toastText(*screen->view()), "Split video needs to be greater than 1 second");
    driver->advance(1.5);

    // A second tap without moving removes the marker just added.
    pauseAt(8.5);
    driver->tap(*screen->splitButton());
    EXPECT_EQ(markerLabels().size(), 3u);
    driver->tap(*screen->splitButton());
    EXPECT_EQ(markerLabels(), (std::vector<std::string> { "3", "6" }));
    EXPECT_EQ(screen->splitButton()->tag, 0);

    // A pinch no longer zooms the strip.
    const double width = strip().frame().size.width;
    auto& container = screen->videoTimelineView()->container();
    const Point centre = container.convertPointToView({ container.bounds().size.width / 2, container.bounds().size.height - 20 }, nullptr);
    driver->pinch(centre, 40, 160, 0.3, 10);
    driver->advance(0.3);
    EXPECT_DOUBLE_EQ(strip().frame().size.width, width);

    tapDone();
    const auto labels = runSplit();
    // Two markers make three segments, and the HUD has to count through them in order, starting at
    // 1.
    EXPECT_EQ(labels, (std::vector<std::string> { "Spliting, please waiting 1/3", "Spliting, please waiting 2/3", "Spliting, please waiting 3/3" }));
    EXPECT_FALSE(screen->importWaitingView());
    auto result = resultScreen();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->zkAssetModels().size(), 3u);
    EXPECT_EQ(result->mTableView()->numberOfRowsInSection(0), 3);

    EXPECT_EQ(segmentFiles(), (std::vector<std::string> { "clip_1.mp4", "clip_2.mp4", "clip_3.mp4" }));
    // The last segment takes what the markers leave: 10 − 6 = 4. The probed files may differ by
    // about 1/30 s.
    const double expected[] = { 3, 3, 4 };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& model = result->zkAssetModels()[i];
        EXPECT_EQ(std::filesystem::path(model->destFilePath).filename(), "clip_" + std::to_string(i + 1) + ".mp4");
        const auto probed = probe(model->destFilePath);
        EXPECT_NEAR(probed.seconds, expected[i], 1.0 / 30 + 1e-6);
        EXPECT_TRUE(probed.audio);
    }
}

TEST_F(SplitScreenTest, AutoModeTakesATypedLengthAndRefusesBadOnes)
{
    open(12.5);
    driver->tap(*screen->splitModeSegmentedControl());
    screen->splitModeSegmentedControlActionWithSender(1);
    EXPECT_FALSE(screen->autoView()->isHidden());
    EXPECT_TRUE(screen->videoTimelineView()->isHidden());
    EXPECT_TRUE(screen->splitButton()->isHidden());
    EXPECT_FALSE(screen->playButtonStatus()) << "a mode switch pauses";

    struct Case {
        const char* typed;
        const char* shown;
        bool refused;
    };
    // The rows build on each other: the first sets 8, the refused entries must leave it standing,
    // and the final 5 replaces it and decides the run below.
    const Case cases[] = { { "08", "8", false }, { "8.5", "8", true }, { "+8", "8", true }, { " 8", "8", true }, { "", "8", true },
        { "13", "8", true }, { "5", "5", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Gives the previous row's message time to disappear, so an "Invalid input" found below
        // belongs to this row.
        driver->advance(2);
        driver->tap(*screen->autoContentView());
        driver->runUntilAnimationsEnd(2);
        auto alert = std::dynamic_pointer_cast<AlertController>(stack->presentedViewController());
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->textFields().size(), 1u);
        // The field opens with 10 each time, even after 8 has been accepted.
        EXPECT_EQ(alert->textFields()[0]->text(), "10");
        alert->textFields()[0]->setText(c.typed);
        alert->selectAction(alert->actions()[0]);
        driver->runUntilAnimationsEnd(2);
        EXPECT_EQ(screen->autoDetailLabel()->text(), c.shown);
        auto hud = ProgressHUD::HUDForView(*screen->view());
        EXPECT_EQ(hud && hud->label()->text() == "Invalid input", c.refused);
    }

    tapDone();
    const auto labels = runSplit();
    EXPECT_EQ(labels.back(), "Spliting, please waiting 3/3");
    auto result = resultScreen();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->zkAssetModels().size(), 3u);
    // 12.5 s by 5 gives 5, 5 and 2.5, so the third file is the short one.
    EXPECT_NEAR(probe(result->zkAssetModels()[2]->destFilePath).seconds, 2.5, 1.0 / 30 + 1e-6);
}

TEST_F(SplitScreenTest, AVideoShorterThanASecondStartsAtZeroAndDoneQueuesNothing)
{
    open(0.8);
    // Zero is no valid step, so Done answers with the message and no segment reaches the queue.
    EXPECT_EQ(screen->autoDetailLabel()->text(), "0");
    screen->splitModeSegmentedControlActionWithSender(1);
    screen->splitModeSegmentedControl()->setSelectedSegmentIndex(1);
    tapDone();
    driver->runUntilIdle();
    EXPECT_FALSE(screen->isSplitting());
    EXPECT_EQ(ZKSplitAssetOperationDoesQueue::sharedQueue()->operationCount(), 0u);
    auto hud = ProgressHUD::HUDForView(*screen->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), "Invalid input");
}

TEST_F(SplitScreenTest, AFailingSegmentKeepsTheHUDUntilTheRunIsOverThenSaysFailedOnce)
{
    open(9);
    pauseAt(3);
    driver->tap(*screen->splitButton());
    pauseAt(6);
    driver->tap(*screen->splitButton());
    tapDone();
    // Once the first segment is under way, the library video goes away.
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return screen->importWaitingView() != nullptr; }, 20, 0.02, kEncodeWallSeconds));
    // The first segment may still finish, but the later ones need the library video, so at most
    // one file is expected below.
    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ photo }); }).isError());
    tapDone();
    // The second Done must not start another run: the total stays 3, where more segments could
    // push the queue above three operations.
    EXPECT_EQ(screen->needSplitVideosCount(), 3);
    EXPECT_LE(ZKSplitAssetOperationDoesQueue::sharedQueue()->operationCount(), 3u) << "Done is ignored while the run lasts";

    // Both are gathered while polling, because an early toast or a HUD that vanished too soon
    // could no longer be told once the run is over.
    int failedToasts = 0;
    bool hudGoneBeforeEnd = false;
    test::runMainAndClockUntil(
        [&] {
            if (screen->isSplitting() && toastText(*screen->view()) == "Failed")
                ++failedToasts;
            if (screen->isSplitting() && !screen->importWaitingView())
                hudGoneBeforeEnd = true;
            return !screen->isSplitting();
        },
        60, 0.02, kEncodeWallSeconds);
    EXPECT_FALSE(hudGoneBeforeEnd) << "the HUD stays until every segment has reported";
    EXPECT_FALSE(screen->importWaitingView());
    EXPECT_EQ(toastText(*screen->view()), "Failed");
    EXPECT_EQ(failedToasts, 0) << "no toast while the run lasted";
    EXPECT_FALSE(resultScreen());
    const auto written = segmentFiles();
    EXPECT_LE(written.size(), 1u) << "at most the segment that ended before the removal";
    for (const auto& name : written)
        EXPECT_GT(probe((documents() / name).string()).seconds, 2.9) << "no partial file: " << name;
    // Longer than the toast's 1.5 s, so the text must be gone by now unless it was shown again.
    driver->advance(2);
    EXPECT_EQ(toastText(*screen->view()), "") << "shown once, for 1.5 s";

    // The next run counts from 1 again.
    auto again = importVideo(makeClip("again.mp4", 9));
    // The markers at 3 and 6 are still on the strip, so this second 9 s video also gives three
    // segments. Its first label shows that the counter was reset after the failed run.
    screen->setZkAssetModel(ZKAssetEmslModel::modelWithAsset(again));
    tapDone();
    const auto labels = runSplit();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "Spliting, please waiting 1/3");
    ASSERT_TRUE(resultScreen());
}

}
