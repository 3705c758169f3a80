/*
 * Exercises the two video timeline views end to end: playback, looping and stopping, scrubbing
 * with its sound, time labels, and loading a bad asset or none. Most tests build a TrimTimeline,
 * act on its view, then compare the view's flags and times with the player's rate and the
 * receiver's counts. Time is moved by the test: the driver advances the clock for touches and
 * animations, while stepUntil also waits for the players' decoding. Several tests set
 * previousSeektime to -1 beforehand, so that a value left at -1 proves no seek was made.
 */
#include "TimelineTestSupport.h"

#include "timeline/CenterLineCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKOSTimelineDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"
#include "timeline/ZKTimelineTrrmmView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tov;
using namespace timelinetest;

namespace {

// The receiver is attached before the clip is loaded, so a report made while loading would already
// be in its counts. The destructor stops the view first, while window, view and receiver still
// exist, since members are destroyed only after its body has run.
struct TrimTimeline {
    UITestDriver driver { Window::create({ 0, 0, 315, 400 }) };
    std::shared_ptr<ZKVideoTimelineTrrmmView> view = ZKVideoTimelineTrrmmView::create({ 0, 0, 315, 136 });
    std::shared_ptr<TrimReceiver> receiver = std::make_shared<TrimReceiver>();

    TrimTimeline()
    {
        driver.window().addSubview(view);
        view->playStatusReceiver = receiver;
        view->newWithAsset(numberedClip());
        driver.runUntilIdle();
    }
    ~TrimTimeline() { view->stop(); }

    TimelineContainerCore& container() const { return *view->timelineView(); }
    int shownFrame() const
    {
        auto image = view->player()->currentImage();
        return image ? test::readFrameNumber(*image) : -1;
    }
    // Once the item is ready, an exact seek to where the play-head stands shows a picture.
    bool waitForPicture()
    {
        if (!test::runMainUntil([&] { return view->player()->status() == PlayerStatus::ReadyToPlay; }))
            return false;
        view->seekExactlyTo(view->currentTime, false);
        return test::runMainUntil([&] { return view->player()->currentImage() != nullptr; });
    }
};

// Each row places the play-head, calls play() and reads the seek it made. Standing at the trim end
// or the video's end sends playback back, to the trim start when the trim ends there and to zero
// otherwise; a play-head parked past the trim end by hand or standing inside the trim stays put.
TEST(TimelinePlayback, PlayStartsAtTheTrimStartAtZeroOrWhereThePlayerStands)
{
    struct Case {
        const char* name;
        bool trimEnabled;
        double start, end;
        double playhead;
        bool parkedByHand;
        double expectedSeek; // -1: no seek, playback starts where the player stands
    };
    const double end = 10; // moved past the clip's end, the play-head stands at its end
    // A trim end of 11 lies beyond the clip and counts as the video's end, so that row goes back
    // to 2, while a trim end of 5 with the play-head at the video's end goes back to 0.
    const Case cases[] = {
        { "at the trim end", true, 2, 5, 5, false, 2 },
        { "parked past the trim end by hand", true, 2, 5, 6, true, -1 },
        { "at the video's end, trim off", false, 2, 5, end, false, 0 },
        { "at the video's end, trim end there too", true, 2, 11, end, false, 2 },
        { "at the video's end, trim end before it", true, 2, 5, end, false, 0 },
        { "inside the trim", true, 2, 5, 3, false, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrimTimeline timeline;
        auto& view = *timeline.view;
        view.setTrimIsEnabled(c.trimEnabled);
        view.setTrimWithStartEnd(c.start, c.end);
        // The encoded clip need not last exactly 10 s; the smaller of the two keeps the target
        // inside it.
        view.moveToAnimate(std::min(c.playhead, view.duration), false);
        timeline.container().manualScrolledAfterEnd = c.parkedByHand;
        view.previousSeektime = -1;
        view.play();
        EXPECT_TRUE(view.playing);
        EXPECT_DOUBLE_EQ(view.previousSeektime, c.expectedSeek);
        if (c.expectedSeek >= 0) {
            EXPECT_FALSE(timeline.container().manualScrolledAfterEnd);
        }
        // A handle of its own on the first timer lets the test ask for its state after the second
        // play() has put another one in playerTimer.
        auto firstTimer = view.playerTimer;
        view.play();
        EXPECT_FALSE(firstTimer->isValid()) << "a second play keeps one tick timer";
        EXPECT_TRUE(view.playerTimer->isValid());
    }
}

// Both runs play the one second from 1 to 2. With repeat the end becomes a jump to the trim start
// and one moved report; without it the end becomes one stopped report and the play-head stays at
// 2.
TEST(TimelinePlayback, TheTrimEndLoopsWithRepeatAndStopsOnceWithout)
{
    for (bool repeat : { true, false }) {
        SCOPED_TRACE(repeat ? "repeat" : "no repeat");
        TrimTimeline timeline;
        auto& view = *timeline.view;
        view.repeatOn = repeat;
        view.setTrimIsEnabled(true);
        view.setTrimWithStartEnd(1, 2);
        view.moveToAnimate(1, false);
        ASSERT_TRUE(timeline.waitForPicture());
        view.play();
        auto& reports = timeline.receiver->reports;
        if (repeat) {
            ASSERT_TRUE(stepUntil({ view.player() }, [&] { return reports.moved > 0; }));
            EXPECT_EQ(reports.moved, 1) << "one report, on the first tick after the loop";
            EXPECT_EQ(reports.stopped, 0);
            EXPECT_TRUE(view.playing);
            EXPECT_NEAR(view.currentTime, 1, 0.05) << "back at the trim start";
            ASSERT_TRUE(stepUntil({ view.player() }, [&] { return view.currentTime > 1.3; }));
            EXPECT_EQ(reports.stopped, 0);
            EXPECT_EQ(reports.moved, 1);
        } else {
            ASSERT_TRUE(stepUntil({ view.player() }, [&] { return reports.stopped > 0; }));
            (void)stepUntil(
                { view.player() }, [] { return false; }, 0.5);
            // Half a second has gone by since the stop was reported, time enough for a tick left
            // running to report it again.
            EXPECT_EQ(reports.stopped, 1);
            EXPECT_FALSE(view.playing);
            EXPECT_NEAR(view.currentTime, 2, 0.05);
        }
    }
}

// Trimming is off although a range of 5 to 10 is set, so the second play() must go back to 0 and
// not to 5. Starting at 9.5 leaves about half a second to play.
TEST(TimelinePlayback, TheSplitTimelinePlaysToTheEndAndStartsAgainFromZero)
{
    UITestDriver driver(Window::create({ 0, 0, 315, 400 }));
    auto view = ZKOSVideoTimelineDoesView::create({ 0, 0, 315, 100 });
    auto receiver = std::make_shared<SplitReceiver>();
    driver.window().addSubview(view);
    view->playStatusReceiver = receiver;
    view->newWithAsset(numberedClip());
    view->setTrimmerIsHidden(true);
    view->setTrimIsEnabled(false);
    view->setTrimRange(5, 10, std::nullopt, false);
    view->moveTo(9.5, false);
    view->play();
    ASSERT_TRUE(stepUntil({ view->player() }, [&] { return receiver->reports.stopped > 0; }));
    EXPECT_EQ(receiver->reports.stopped, 1);
    EXPECT_NEAR(view->currentTime, view->duration, 0.05) << "ran past the trim end to the video's end";
    view->previousSeektime = -1;
    view->play();
    EXPECT_DOUBLE_EQ(view->previousSeektime, 0);
    view->stop();
}

// The view's playing flag and the player's rate part ways here: the touch sets the rate to 0 while
// playing stays true, and lifting the finger brings the rate back.
TEST(TimelinePlayback, AFingerDownPausesWithoutStoppingAndPlaybackResumesWhereItScrubbedTo)
{
    TrimTimeline timeline;
    auto& view = *timeline.view;
    ASSERT_TRUE(timeline.waitForPicture());
    view.play();
    ASSERT_TRUE(stepUntil({ view.player() }, [&] { return view.currentTime > 0.5; }));

    auto& scroller = *timeline.container().scroller();
    const Point start = scroller.convertPointToView({ scroller.contentOffset().x + 150, 60 }, nullptr);
    auto finger = timeline.driver.touchDown(start);
    timeline.driver.advance(0.05);
    EXPECT_EQ(view.player()->rate(), 0.0f) << "paused under the finger";
    EXPECT_TRUE(view.playing);
    for (int step = 1; step <= 10; ++step) {
        // Ten moves of 12 points to the left pull later parts of the strip under the play-head, so
        // the time grows.
        timeline.driver.touchMove({ { finger, { start.x - 12.0 * step, start.y } } });
        timeline.driver.advance(0.02);
    }
    // Resting before lifting: no fling follows.
    timeline.driver.advance(0.2);
    const double scrubbed = view.currentTime;
    EXPECT_GT(scrubbed, 1.0);
    EXPECT_DOUBLE_EQ(view.previousSeektime, scrubbed) << "the drag seeks the player";
    EXPECT_EQ(view.player()->rate(), 0.0f);
    timeline.driver.touchUp({ finger });
    ASSERT_TRUE(stepUntil({ view.player() }, [&] { return view.player()->rate() != 0; }));
    ASSERT_TRUE(stepUntil({ view.player() }, [&] { return view.currentTime > scrubbed + 0.2; }));
    EXPECT_LT(view.currentTime, scrubbed + 0.6) << "playback went on from the scrubbed place";
    // At 30 pictures a second the frame at 2 s has a number near 60; the slack of 6 is 0.2 s of
    // picture delay.
    EXPECT_NEAR(timeline.shownFrame(), view.currentTime * 30, 6);
}

// The two sound players alternate, each guarded by its own flag, which is false while its piece
// plays and true again afterwards. A seek that comes too soon after the last piece starts none.
TEST(TimelinePlayback, ScrubPiecesTakeTurnsOnTheTwoSoundPlayers)
{
    TrimTimeline timeline;
    auto& view = *timeline.view;
    timeline.driver.advance(1);
    // The first field is the time to advance from the step before, not a time on the clock.
    struct Step {
        double at;
        bool firstPlaying;
        bool secondPlaying;
    };
    // Scrubbing seeks at 0, 0.05 and 0.2 s; pieces last 0.22 s each.
    view.seekTo(1, true);
    timeline.driver.runUntilIdle();
    EXPECT_FALSE(view.canScrub1);
    EXPECT_NE(view.audioPlayer->rate(), 0.0f);
    timeline.driver.advance(0.05);
    view.seekTo(1.1, true);
    timeline.driver.runUntilIdle();
    EXPECT_TRUE(view.canScrub2) << "0.05 s after the first piece, no second one";
    EXPECT_EQ(view.audioPlayer2->rate(), 0.0f);
    timeline.driver.advance(0.15);
    view.seekTo(1.2, true);
    timeline.driver.runUntilIdle();
    EXPECT_FALSE(view.canScrub2) << "0.2 s after the first, the other player starts";
    EXPECT_NE(view.audioPlayer2->rate(), 0.0f);
    // The clock stands at 0.2 s. After 0.03 more it is 0.23: the first piece ended at 0.22, the
    // second runs until 0.42. After another 0.2 it is 0.43 and both are silent.
    const Step steps[] = { { 0.03, false, true }, { 0.2, false, false } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        timeline.driver.advance(step.at);
        EXPECT_EQ(view.audioPlayer->rate() != 0, step.firstPlaying);
        EXPECT_EQ(view.audioPlayer2->rate() != 0, step.secondPlaying);
    }
    EXPECT_TRUE(view.canScrub1);
    EXPECT_TRUE(view.canScrub2);

    // A player installed without an asset scrubs silently.
    auto bare = ZKVideoTimelineTrrmmView::create({ 0, 0, 315, 136 });
    bare->setPlayer(Player::create());
    bare->seekTo(2, true);
    timeline.driver.runUntilIdle();
    EXPECT_TRUE(bare->canScrub1);
    EXPECT_TRUE(bare->canScrub2);
}

TEST(TimelinePlayback, TheScrubPlayersSoundAtThePlayheadWithoutDecodingPictures)
{
    TrimTimeline timeline;
    auto& view = *timeline.view;
    ASSERT_TRUE(timeline.waitForPicture());
    const std::vector<std::shared_ptr<Player>> scrubPlayers { view.audioPlayer, view.audioPlayer2 };
    ASSERT_TRUE(test::runMainUntil([&] {
        return std::all_of(scrubPlayers.begin(), scrubPlayers.end(), [](const auto& p) { return p->status() == PlayerStatus::ReadyToPlay; });
    }));
    timeline.driver.advance(1);
    // Scrubs to 4 s, and 0.17 s later to 4.5 s while the first piece still plays:
    // each player plays a piece from where the play-head was.
    const double begin = RunLoop::main().now();
    std::vector<double> starts, reached;
    for (size_t which = 0; which < scrubPlayers.size(); ++which) {
        SCOPED_TRACE(which == 0 ? "audioPlayer" : "audioPlayer2");
        const auto& scrub = scrubPlayers[which];
        // For the first player the wait is 0 s and ends at once; for the second it is 0.17 s,
        // shorter than a piece's 0.22 s, so the pieces overlap.
        ASSERT_TRUE(stepUntil(scrubPlayers, [&] { return RunLoop::main().now() - begin >= 0.17 * double(which); }));
        view.seekTo(4 + 0.5 * double(which), true);
        timeline.driver.runUntilIdle();
        ASSERT_NE(scrub->rate(), 0.0f) << "a piece started on this player";
        starts.push_back(scrub->currentTime().seconds());
        reached.push_back(starts.back());
        EXPECT_NEAR(starts.back(), view.player()->currentTime().seconds(), 1e-3) << "the piece starts at the play-head";
    }
    // Their clocks are the sound they play: they move only while sound flows.
    ASSERT_TRUE(stepUntil(scrubPlayers, [&] {
        // (A piece that ends seeks its player back to the play-head.)
        for (size_t which = 0; which < scrubPlayers.size(); ++which) {
            if (scrubPlayers[which]->rate() != 0)
                reached[which] = std::max(reached[which], scrubPlayers[which]->currentTime().seconds());
        }
        return std::all_of(scrubPlayers.begin(), scrubPlayers.end(), [](const auto& p) { return p->rate() == 0; });
    }));
    for (size_t which = 0; which < scrubPlayers.size(); ++which) {
        SCOPED_TRACE(which);
        EXPECT_GT(reached[which], starts[which] + 0.1) << "the piece was heard";
        EXPECT_TRUE(scrubPlayers[which]->isAudible());
    }
    for (const auto& scrub : scrubPlayers) {
        EXPECT_FALSE(scrub->hasVideoDecoder());
        EXPECT_EQ(scrub->numberOfDecodedVideoFrames(), 0);
        EXPECT_EQ(scrub->currentImage(), nullptr);
    }
    EXPECT_TRUE(view.player()->hasVideoDecoder()) << "the main player shows the pictures";
    EXPECT_GT(view.player()->numberOfDecodedVideoFrames(), 0);
}

// Times are cut to whole seconds before they are subtracted: 5.9 to 9.2 becomes 5 to 9 and shows
// 0:04, although 3.3 s lie between. An end before the start shows dashes.
TEST(TimelinePlayback, BandLabelsNameTheTrimInWholeSeconds)
{
    TrimTimeline timeline;
    auto& view = *timeline.view;
    struct Case {
        double start, end;
        const char *left, *middle, *right;
    };
    const Case cases[] = {
        { 0, 75.6, "Start 0:00", "1:15", "Tail 1:15" },
        { 5.9, 9.2, "Start 0:05", "0:04", "Tail 0:09" },
        { 9, 5, "Start 0:09", "--:--", "Tail 0:05" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.middle);
        view.setTrimWithStartEnd(c.start, c.end);
        EXPECT_EQ(view.leftLabel()->text(), c.left);
        EXPECT_EQ(view.middleLabel()->text(), c.middle);
        EXPECT_EQ(view.rightLabel()->text(), c.right);
    }
    view.setTrimWithStartEnd(5.9, 75.6);
    // Setting the range writes the labels from the values given, as the 75.6 row shows on a 10 s
    // clip; reading the end is what lowers it and refreshes the label.
    EXPECT_DOUBLE_EQ(view.currentTrimEnd(), view.duration) << "the end is lowered to the duration";
    EXPECT_EQ(view.rightLabel()->text(), "Tail 0:" + std::to_string(long(view.duration)));
    EXPECT_EQ(view.exportLabel()->text(), "Time");
}

// The scroller moves in both halves; what differs is who moved it. A move by code updates the
// label and currentTime and must not echo back as a seek, whereas a drag must seek and be
// reported.
TEST(TimelinePlayback, ACodeMoveShowsTheTimeWithoutSeekingAndAUserScrollSeeksWithScrubbing)
{
    TrimTimeline timeline;
    auto& view = *timeline.view;
    auto& line = *timeline.container().centerLine();
    EXPECT_EQ(line.timeLabel()->text(), "00:00.00");
    view.previousSeektime = -1;
    timeline.container().movePlayhead(7.5, false);
    EXPECT_EQ(line.timeLabel()->text(), "00:07.50");
    EXPECT_DOUBLE_EQ(view.currentTime, 7.5);
    EXPECT_DOUBLE_EQ(view.previousSeektime, -1) << "no seek came back from the play-head";

    timeline.driver.advance(1);
    auto& scroller = *timeline.container().scroller();
    // Clear of the left edge, where the range's end handle stands pinned.
    const Point from = scroller.convertPointToView({ scroller.contentOffset().x + 60, 60 }, nullptr);
    timeline.driver.drag(from, { from.x + 60, from.y }, 0.5, 10);
    timeline.driver.runUntil([&] { return !scroller.isDecelerating(); });
    EXPECT_LT(view.currentTime, 7.5);
    EXPECT_DOUBLE_EQ(view.previousSeektime, view.currentTime);
    EXPECT_EQ(line.timeLabel()->text(), CenterLineCore::timeText(view.currentTime));
    EXPECT_EQ(timeline.receiver->reports.moved > 0, true) << "the user's scroll is reported";
}

TEST(TimelinePlayback, WithoutAnAssetNothingPlaysAndStopOnlyClearsTheFlag)
{
    UITestDriver driver(Window::create({ 0, 0, 315, 400 }));
    auto view = ZKVideoTimelineTrrmmView::create({ 0, 0, 315, 136 });
    auto receiver = std::make_shared<TrimReceiver>();
    view->playStatusReceiver = receiver;
    driver.window().addSubview(view);
    view->play();
    EXPECT_FALSE(view->playing);
    // play() has just refused, so the flag is raised by hand to give stop() something to clear.
    view->playing = true;
    view->stop();
    EXPECT_FALSE(view->playing);
    EXPECT_EQ(receiver->reports.stopped, 0);
    view->newWithAsset(nullptr);
    EXPECT_FALSE(view->asset);
    // A file that is no video has no duration: it counts as no asset.
    const std::string notVideo = test::temporaryPath("notes.mp4");
    FILE* file = std::fopen(notVideo.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("not a video", file);
    std::fclose(file);
    view->newWithAsset(Asset::createWithURL(notVideo));
    EXPECT_FALSE(view->asset);
    EXPECT_FALSE(view->player());
    // With no duration there is nowhere to move to, so the label must still read zero.
    view->timelineView()->movePlayhead(3, true);
    EXPECT_EQ(view->timelineView()->centerLine()->timeLabel()->text(), "00:00.00");
}

// A strip needs a width to work out its slots, so loading into a view of width 0 leaves it empty
// and the first layout with a width has to do the work.
TEST(TimelinePlayback, AStripLoadedWithoutWidthLoadsAtTheFirstLayoutWithOne)
{
    UITestDriver driver(Window::create({ 0, 0, 315, 400 }));
    auto view = ZKVideoTimelineTrrmmView::create({ 0, 0, 0, 136 });
    driver.window().addSubview(view);
    view->newWithAsset(numberedClip());
    auto& strip = view->timelineView()->strip();
    EXPECT_DOUBLE_EQ(strip.frame().size.width, 0);
    EXPECT_TRUE(strip.frameImagesArray().empty());
    view->setFrame({ 0, 0, 315, 136 });
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(strip.frame().size.width, strip.minWidth);
    EXPECT_GT(strip.minWidth, 0);
    EXPECT_EQ(strip.frameImagesArray().size(), 51u);
    EXPECT_FALSE(strip.requesting.empty()) << "and asks for its thumbnails";
    // Taken before a second layout at the same size; a strip that loaded again would raise the
    // count.
    const auto sources = strip.pendingSourceCount();
    view->layoutIfNeeded();
    EXPECT_EQ(strip.pendingSourceCount(), sources) << "an unchanged size lays out nothing again";
}

}
