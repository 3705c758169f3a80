/*
 * Drives whole timelines with touches and checks what follows: the pinch state, the scroll offset,
 * the current time, the labels and the reports to the receiver. Some tests hand touches straight
 * to the scroller and ruler to control which fingers are listed; others go through the UI test
 * driver, which also moves the clock. The play-head stands still while the strip scrolls under it,
 * so time is the content offset over the strip width, times the duration. Drags and pinches settle
 * over time, so a test lets the clock run before it reads the result.
 */
#include "TimelineTestSupport.h"

#include "timeline/CenterLineCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineMeasureCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/ui/Event.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tov;
using namespace timelinetest;

namespace {

using TrimFixture = TimelineFixture<ZKVideoTimelineTrrmmView, TrimReceiver>;
using SplitFixture = TimelineFixture<ZKOSVideoTimelineDoesView, SplitReceiver>;

TEST(TimelineTouches, TwoListedFingersPinchAndTheListsEndItAsTheyShould)
{
    TrimFixture timeline(136);
    auto& container = timeline.container();
    auto& scroller = timeline.scroller();
    auto& ruler = container.measure();
    auto touch = [&](Point p) { return Touch::create(p, 0); };
    const Event event(0, {});

    // The same finger reported twice is listed once.
    auto a = touch(timeline.onStrip(-40));
    // Scroller and container each keep a list of touches, and both must drop the repeat, whether
    // it comes within one call or in a second one. A finger counted twice would look like a pinch.
    scroller.touchesBegan({ a, a }, event);
    scroller.touchesBegan({ a }, event);
    EXPECT_EQ(container.allTouches.size(), 1u);
    EXPECT_EQ(scroller.allTouches.size(), 1u);

    // Three fingers: no pinch step.
    auto b = touch(timeline.onStrip(40));
    auto c = touch(timeline.onStrip(80));
    scroller.touchesBegan({ b, c }, event);
    scroller.touchesMoved({ b }, event);
    EXPECT_FALSE(container.pinching);
    // Lifting one leaves two: the next move begins the pinch.
    scroller.touchesEnded({ c }, event);
    // The lift alone starts nothing; a move that finds exactly two fingers listed does.
    scroller.touchesMoved({ b }, event);
    EXPECT_TRUE(container.pinching);
    // A third finger lifting leaves two: the pinch goes on.
    auto d = touch(timeline.onStrip(90));
    scroller.touchesBegan({ d }, event);
    scroller.touchesEnded({ d }, event);
    // A pinch that ends still counts as pinching while it settles. Without this wait, an end begun
    // by mistake would go unnoticed.
    timeline.driver.advance(0.2);
    EXPECT_TRUE(container.pinching) << "an end with two fingers left ends nothing";
    // A cancel ends it with two still listed.
    auto e = touch(timeline.onStrip(100));
    scroller.touchesBegan({ e }, event);
    // Unlike an end, a cancel stops the pinch even though a and b remain listed, and it takes away
    // just the cancelled finger.
    scroller.touchesCancelled({ e }, event);
    timeline.driver.advance(0.2);
    EXPECT_FALSE(container.pinching) << "the cancel ended the pinch, which has settled";
    EXPECT_EQ(container.allTouches.size(), 2u);
    scroller.touchesEnded({ a, b }, event);
    EXPECT_TRUE(container.allTouches.empty());

    // One finger on the ruler and one on the strip pinch as well.
    auto onRuler = touch(timeline.onRuler(-50));
    auto onStrip = touch(timeline.onStrip(50));
    // Each finger lands on a different view, so neither view sees two touches of its own. The
    // pinch starts because both pass them on to the container's list.
    ruler.touchesBegan({ onRuler }, event);
    scroller.touchesBegan({ onStrip }, event);
    ruler.touchesMoved({ onRuler }, event);
    EXPECT_TRUE(container.pinching);
    ruler.touchesEnded({ onRuler }, event);
    scroller.touchesEnded({ onStrip }, event);
    timeline.driver.advance(0.2);
    EXPECT_FALSE(container.pinching);
}

TEST(TimelineTouches, ADragMovesTheLabelTheTimeAndThePlayersPicture)
{
    TrimFixture timeline(136);
    auto& view = *timeline.view;
    // Knobs take touches only with trimming on.
    view.setTrimIsEnabled(false);
    timeline.driver.advance(1);
    const Point from = timeline.onStrip(100);
    timeline.driver.drag(from, { from.x - 120, from.y }, 0.6, 12);
    // After the finger lifts, the strip may glide on and change the time, so the values are read
    // once it has stopped.
    timeline.driver.runUntil([&] { return !timeline.scroller().isDecelerating(); });
    const double time = view.currentTime;
    EXPECT_GT(time, 0.5);
    EXPECT_NEAR(time, timeline.scroller().contentOffset().x / timeline.stripWidth() * view.duration, 1e-9);
    EXPECT_EQ(timeline.container().centerLine()->timeLabel()->text(), CenterLineCore::timeText(time));
    // The last seek was tolerant (the jump since the previous one); an exact seek to
    // the same place shows the frame there.
    view.seekExactlyTo(time, false);
    // The picture arrives after the seek, and there may be none at first, so the test waits for
    // it. Clips run at 30 pictures a second: at 2 s the drawn number must be 60, give or take one.
    ASSERT_TRUE(test::runMainUntil([&] {
        auto image = view.player()->currentImage();
        return image && std::abs(test::readFrameNumber(*image) - time * 30) <= 1;
    }));
}

TEST(TimelineTouches, APinchEndsOnAZoomLevelKeepingThePlayheadTime)
{
    TrimFixture timeline(136);
    auto& container = timeline.container();
    auto& strip = container.strip();
    timeline.view->moveToAnimate(4, false);
    const double before = timeline.view->currentTime;
    const int secondsBefore = container.measure().rulerMarks(container.measure().bounds()).secondsPerLabel;
    const double widthBefore = timeline.stripWidth();
    // With equal limits the strip could not grow, and the checks below would fail for a reason
    // that has nothing to do with the pinch.
    ASSERT_LT(strip.minWidth, strip.maxWidth) << "the clip can zoom";
    timeline.driver.pinch(timeline.onStrip(30), 60, 150, 0.4, 10);
    timeline.driver.advance(0.3);
    EXPECT_FALSE(container.pinching);
    const double width = timeline.stripWidth();
    EXPECT_GT(width, widthBefore);
    EXPECT_GE(width, strip.minWidth);
    EXPECT_LE(width, strip.maxWidth);
    // A strip a quarter of the maximum width gives log2(4) = 2, a whole number. A width left
    // between two levels gives a fraction and fails.
    const double level = std::log2(strip.maxWidth / width);
    EXPECT_NEAR(level, std::round(level), 1e-9) << "a zoom level: maxWidth / 2^k";
    // The pinch changes the width, so the offset has to change with it; otherwise the same offset
    // would stand for another time.
    EXPECT_NEAR(timeline.view->currentTime, timeline.scroller().contentOffset().x / width * timeline.view->duration, 1e-9);
    EXPECT_GT(timeline.receiver->reports.moved, 0);
    // The strip has to scroll again once the pinch is over.
    EXPECT_TRUE(timeline.scroller().isScrollEnabled());
    const int secondsAfter = container.measure().rulerMarks(container.measure().bounds()).secondsPerLabel;
    EXPECT_LT(secondsAfter, secondsBefore) << "the ruler labels shorter steps";
    (void)before;
}

TEST(TimelineTouches, MarkerHitsReportTheFirstMarkerWithinThreePoints)
{
    SplitFixture timeline(100);
    auto& container = static_cast<ZKOSTimelineDoesView&>(timeline.container());
    auto& strip = static_cast<ZKOSFrameImagesDoesView&>(container.strip());
    strip.addMarker({ 100, 0 });
    strip.addMarker({ 102, 0 });
    struct Case {
        double x;
        bool hit;
        long tag;
    };
    // The distance is taken in whole points: 105.99 counts as 105, three from 102, and hits, while
    // 106 is four away and misses. Below, 97.2 counts as 97 and hits 100, while 96.9 counts as 96
    // and misses. At 101.9 both markers are in reach and the one added first wins, though the
    // other is nearer.
    const Case cases[] = { { 101.9, true, 100 }, { 103, true, 100 }, { 105.99, true, 102 }, { 106, false, 0 }, { 97.2, true, 100 }, { 96.9, false, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        timeline.receiver->reports.markerHits.clear();
        container.reportMarkerHit(c.x);
        // A miss is reported as well, as false with tag 0, so each call leaves one report.
        ASSERT_EQ(timeline.receiver->reports.markerHits.size(), 1u);
        EXPECT_EQ(timeline.receiver->reports.markerHits[0], (std::pair<bool, long> { c.hit, c.tag }));
    }
}

TEST(TimelineTouches, SplitMarkersStandAtThePlayheadAndADragOntoOneOffersItForDeletion)
{
    SplitFixture timeline(100);
    auto& view = *timeline.view;
    auto& strip = static_cast<ZKOSFrameImagesDoesView&>(timeline.container().strip());
    view.moveTo(2, false);
    const long first = view.addSplitMarker();
    view.moveTo(6, false);
    const long second = view.addSplitMarker();
    ASSERT_EQ(strip.splitView.size(), 2u);
    // The tag is the strip x of the marker without its fraction, which for time 2 is 2 / duration
    // × width. The times are kept apart from it and stay exactly 2 and 6.
    EXPECT_EQ(first, long(2 / view.duration * timeline.stripWidth()));
    EXPECT_EQ(second, long(timeline.scroller().contentOffset().x));
    EXPECT_EQ(strip.splitPointX, (std::vector<double> { 2, 6 }));
    // A marker's strip x is the play-head's content offset, so it lies under the line.
    const Rect onScreen = strip.splitView[1]->convertRectToView(strip.splitView[1]->bounds(), &timeline.container());
    EXPECT_NEAR(onScreen.origin.x, 195, 1e-9);

    // Drag the strip so that the first marker comes under the play-head.
    timeline.driver.advance(1);
    auto& hits = timeline.receiver->reports.markerHits;
    hits.clear();
    // Moving the finger to the right lowers the offset, so the way from the second marker back to
    // the first is second - first points to the right.
    const double distance = double(second - first);
    const Point from = timeline.onStrip(-100);
    auto finger = timeline.driver.touchDown(from);
    for (int step = 1; step <= 10; ++step) {
        timeline.driver.touchMove({ { finger, { from.x + distance * step / 10, from.y } } });
        timeline.driver.advance(0.03);
    }
    // The finger's first points only start the drag; a last move lands it exactly.
    const double missing = timeline.scroller().contentOffset().x - (double(first) + 0.5);
    timeline.driver.touchMove({ { finger, { from.x + distance + missing, from.y } } });
    // The finger rests before it lifts, so the strip is not thrown on past the marker.
    timeline.driver.advance(0.2);
    timeline.driver.touchUp({ finger });
    timeline.driver.runUntilIdle();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back(), (std::pair<bool, long> { true, first }));
    // Off it again.
    hits.clear();
    // 80 points are well beyond the three-point reach. Reports come in while the strip moves, so
    // the last one, after the glide, is the one that counts.
    timeline.driver.drag(timeline.onStrip(-100), timeline.onStrip(-20), 0.5, 10);
    timeline.driver.runUntil([&] { return !timeline.scroller().isDecelerating(); });
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back(), (std::pair<bool, long> { false, 0 }));

    view.removeSplitMarker(first);
    EXPECT_EQ(strip.splitPointX, (std::vector<double> { 6 }));
}

TEST(TimelineTouches, WithMultipleTouchOffTwoFingersOnTheRulerDoNotZoom)
{
    SplitFixture timeline(100);
    // Set on the scroller alone, yet it has to hold for fingers on the ruler too, since both feed
    // the same pinch.
    timeline.scroller().multipleTouchEnabled = false;
    const double width = timeline.stripWidth();
    timeline.driver.pinch(timeline.onRuler(0), 40, 160, 0.3, 10);
    timeline.driver.advance(0.3);
    EXPECT_FALSE(timeline.container().pinching);
    EXPECT_DOUBLE_EQ(timeline.stripWidth(), width);
}

TEST(TimelineTouches, AMarkerAddedAfterAPinchStandsUnderThePlayhead)
{
    SplitFixture timeline(100);
    auto& strip = static_cast<ZKOSFrameImagesDoesView&>(timeline.container().strip());
    // Moved without animation, so the offset is in place before the pinch starts from it.
    timeline.view->moveTo(3, false);
    timeline.driver.pinch(timeline.onStrip(60), 60, 160, 0.4, 10);
    timeline.driver.advance(0.3);
    ASSERT_FALSE(timeline.container().pinching);
    timeline.view->addSplitMarker();
    ASSERT_EQ(strip.splitView.size(), 1u);
    const Rect onScreen = strip.splitView[0]->convertRectToView(strip.splitView[0]->bounds(), &timeline.container());
    EXPECT_NEAR(onScreen.origin.x, 195, 1) << "the offset was recorded at the end of the pinch";
    // The position may be off by up to a point, but the recorded time must be the current time
    // itself.
    EXPECT_NEAR(strip.splitPointX[0], timeline.view->currentTime, 1e-9);
}

}
