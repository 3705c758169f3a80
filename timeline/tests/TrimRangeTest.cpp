// The trim range view and its knobs, for both families: placement, what the frame
// draws, knob drags with synthetic touches, the edge auto-scroll and the animated
// moves, all on the virtual clock.

#include "TimelineTestSupport.h"

#include "timeline/CenterLineCore.h"
#include "timeline/TrimKnobCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <gtest/gtest.h>
#include <type_traits>

using namespace tov;
using namespace timelinetest;

namespace {

// Each family names a view, its receiver and a view height, so the typed tests below run the same
// steps on both. The trim view's 136 points include a 36-point label band above the container;
// without it both containers are 100 points high, which keeps the touch heights alike.
struct TrimFamily {
    using View = ZKVideoTimelineTrrmmView;
    using Receiver = TrimReceiver;
    static constexpr double height = 136;
};
struct SplitFamily {
    using View = ZKOSVideoTimelineDoesView;
    using Receiver = SplitReceiver;
    static constexpr double height = 100;
};

// The helpers convert between three scales: times in seconds, positions along the strip, and x
// positions in the 390-point container, where the play-head stands at 195. The conversions depend
// on the current zoom and scroll offset, so a value got from them holds until the next place() or
// scroll.
template <typename Family>
class TrimRange : public testing::Test {
protected:
    TimelineFixture<typename Family::View, typename Family::Receiver> timeline { Family::height };

    TimelineContainerCore& container() { return timeline.container(); }
    TrimRangeCore& range() { return container().trimView(); }
    Reports& reports() { return timeline.receiver->reports; }
    double screenOf(double time) { return range().stripToScreenPosition(range().timeToStripPosition(time)); }
    double timeAt(double x) { return range().stripPositionToTime(range().screenToStripPosition(x)); }
    double pointsPerSecond() { return timeline.stripWidth() / range().movieDuration; }

    // Trimming on, the strip zoomed in by the factor (within its limits), the
    // play-head and the range where asked.
    void place(double start, double end, double playhead, double zoom = 1)
    {
        // The order matters: the zoom comes before the play-head, whose scroll offset depends on
        // the strip's width, and the knobs are laid out last, when width, offset and range are all
        // set.
        timeline.view->setTrimIsEnabled(true);
        auto& strip = container().strip();
        timeline.scroller().setStripWidth(std::min(strip.minWidth * zoom, strip.maxWidth));
        timeline.view->moveToAnimate(playhead, false);
        container().setTrim(start, end);
        range().layoutKnobs();
    }
    // The same with the range given as screen positions at that zoom and play-head.
    void placeOnScreen(double startX, double endX, double playhead)
    {
        // The first call exists to set zoom and scroll, as timeAt() needs both; its empty range is
        // replaced at once.
        place(0, 0, playhead);
        container().setTrim(timeAt(startX), timeAt(endX));
        range().layoutKnobs();
    }
    // Where a finger lands on a knob view: its middle, half-way down the strip.
    Point onKnob(const TrimKnobCore& knob, double dx = 0) { return timeline.atContainerX(knob.frame().origin.x + 15 + dx); }
    Point at(double containerX) { return timeline.atContainerX(containerX); }
};

using Families = testing::Types<TrimFamily, SplitFamily>;
TYPED_TEST_SUITE(TrimRange, Families);

// The end is the smaller of 3 s and the duration: 10 s gives 3, 2 s gives 2, and a clip of 0.08 s,
// shorter than the minimum range, still gets its whole length.
TYPED_TEST(TrimRange, AResetShowsTheFirstThreeSecondsOrTheWholeShorterVideo)
{
    struct Case {
        double duration, end;
    };
    for (const Case c : { Case { 2, 2 }, Case { 10, 3 }, Case { 0.08, 0.08 } }) {
        SCOPED_TRACE(c.duration);
        this->range().resetForDuration(c.duration);
        EXPECT_EQ(this->range().startKnob->knobTimePoint, 0);
        EXPECT_EQ(this->range().endKnob->knobTimePoint, c.end);
    }
}

// A knob's position is the inner edge of its bar: a start bar covers the 20 points to its left, an
// end bar the 20 to its right. At the left edge a start is therefore pinned at 20 and an end at 0.
TYPED_TEST(TrimRange, KnobsArePinnedAtTheEdgesAndKeptTheMinimumWidthApart)
{
    auto& range = this->range();
    // A range wholly left of the screen: a faint end handle at x 0, the start off screen.
    this->place(1, 2, 9, 4);
    // The minimum is 0.1 s turned into points, so it must be read again when the zoom changes, as
    // it is below.
    double m = range.minimumTrimWidth();
    ASSERT_NEAR(m, 0.1 * this->pointsPerSecond(), 1e-9);
    const double rawEnd = this->screenOf(2);
    ASSERT_LT(rawEnd, 0);
    EXPECT_EQ(range.endKnob->knobPositionOnScreen, 0);
    EXPECT_NEAR(range.startKnob->knobPositionOnScreen, rawEnd - m, 1e-9);
    // The knob's view is 30 wide around a 20-point bar, 5 to spare on each side: the end bar at 0
    // to 20 gives a view from -5 to 25.
    EXPECT_EQ(range.endKnob->frame(), Rect(-5, range.frame().origin.y, 30, range.frame().size.height));
    EXPECT_TRUE(range.frameGeometry().faint);

    // A start 5 points from the left edge: placed at 20, with the faint marker at 0 to 20.
    this->placeOnScreen(5, 300, 5);
    m = range.minimumTrimWidth();
    EXPECT_EQ(range.startKnob->knobPositionOnScreen, 20);
    const TrimFrameGeometry nearEdge = range.frameGeometry();
    const double h = range.startKnob->frame().size.height;
    EXPECT_FALSE(nearEdge.faint);
    ASSERT_EQ(nearEdge.markers.size(), 1u);
    EXPECT_EQ(nearEdge.markers[0], Rect(0, 3, 20, h - 6));
    EXPECT_EQ(nearEdge.outer.origin.x, 20 - 20 - 30) << "the left bar moved out behind the marker";

    // Closer than the minimum width: spread symmetrically to exactly that width.
    this->placeOnScreen(200, 200 + m / 4, 5);
    // Wanted at 200 and 200 + m/4, the knobs keep their common middle of 200 + m/8 and stand m/2
    // to either side of it.
    EXPECT_NEAR(range.endKnob->knobPositionOnScreen - range.startKnob->knobPositionOnScreen, m, 1e-9);
    EXPECT_NEAR((range.endKnob->knobPositionOnScreen + range.startKnob->knobPositionOnScreen) / 2, 200 + m / 8, 1e-9);

    // The end bar wholly left of the start bar: the frame runs from the end bar to the start bar.
    this->place(7, 3, 5);
    const TrimFrameGeometry swapped = range.frameGeometry();
    EXPECT_NEAR(swapped.outer.origin.x, this->screenOf(3), 1e-9);
    EXPECT_NEAR(swapped.outer.maxX(), this->screenOf(7), 1e-9);
    EXPECT_NEAR(swapped.hole.origin.x, this->screenOf(3) + 20, 1e-9);
    EXPECT_NEAR(swapped.hole.maxX(), this->screenOf(7) - 20, 1e-9);
    EXPECT_EQ(swapped.hole.origin.y, 3);
    EXPECT_TRUE(swapped.markers.empty());

    // Hidden: knob time changes move nothing.
    this->place(3, 6, 5);
    // Taken before hiding, so the comparison also covers the hiding itself.
    const Rect startFrame = range.startKnob->frame();
    const Rect endFrame = range.endKnob->frame();
    this->timeline.view->setTrimmerIsHidden(true);
    this->container().setTrim(1, 8);
    EXPECT_EQ(range.startKnob->frame(), startFrame);
    EXPECT_EQ(range.endKnob->frame(), endFrame);
}

// The dragged knob meets a threshold at the other one. Until the finger is beyond the other knob's
// time it rests on that time; after that it moves on 20 points behind the candidate, and the knobs
// exchange their start and end roles while the finger stays on the same knob object.
TYPED_TEST(TrimRange, ADragHoldsAtTheOtherKnobThenPassesItAndSwapsRoles)
{
    auto& range = this->range();
    this->place(4, 6, 5);
    auto dragged = range.startKnob;
    auto other = range.endKnob;
    const double gap = this->screenOf(6) - this->screenOf(4);
    auto& driver = this->timeline.driver;
    // Grabbed 15 points left of its time point, so the finger trails the candidate.
    const Point from = this->onKnob(*dragged, -5);
    auto finger = driver.touchDown(from);
    // The candidate 10 points past the other knob: the knob rests on it.
    driver.touchMove({ { finger, { from.x + gap + 10, from.y } } });
    // The finger is 15 points behind the candidate, so 10 points past becomes 5 points short of
    // the other knob.
    EXPECT_NEAR(dragged->knobTimePoint, 6, 1e-9);
    EXPECT_EQ(range.startKnob, dragged) << "the finger is not past the other knob yet";
    EXPECT_EQ(this->reports().trimChanged, 1);
    // 30 points past: 10 points past, and the finger passed the other knob's time.
    driver.touchMove({ { finger, { from.x + gap + 30, from.y } } });
    // Now the candidate is 30 points past and the finger 15; the 20 points held back leave the
    // knob 10 points past.
    EXPECT_NEAR(dragged->knobTimePoint, 6 + 10 / this->pointsPerSecond(), 1e-9);
    EXPECT_EQ(range.endKnob, dragged);
    EXPECT_EQ(range.startKnob, other);
    const auto bounds = range.knobTimeBounds(*dragged);
    // As the end knob it must leave 0.1 s for the shortest range, so its lower bound is no longer
    // 0.
    EXPECT_EQ(bounds.lower, 0.1);
    EXPECT_EQ(bounds.upper, range.movieDuration);
    EXPECT_EQ(this->reports().trimChanged, 2);
    driver.touchUp({ finger });
    EXPECT_EQ(this->reports().trimChanged, 3) << "one more at the end of a drag that moved";
    EXPECT_FALSE(dragged->dragging);
    EXPECT_NEAR(this->timeline.view->currentTime, 5, 1e-9) << "the play-head stayed";

    // A tap: no trim report, the play-head goes to the knob's time in 0.2 s.
    const int moved = this->reports().moved;
    auto tap = driver.touchDown(this->onKnob(*other));
    driver.touchUp({ tap });
    EXPECT_EQ(this->reports().trimChanged, 3);
    EXPECT_TRUE(this->container().animating);
    driver.advance(0.1);
    EXPECT_TRUE(this->container().animating);
    driver.advance(0.15);
    EXPECT_FALSE(this->container().animating);
    EXPECT_NEAR(this->timeline.view->currentTime, 6, 1e-9);
    EXPECT_EQ(this->reports().moved, moved + 1);
}

// Lifting at 5.95 leaves 0.05 s before the end at 6, less than the minimum of 0.1 s, so the start
// goes back to 5.9. The time changes at once and is reported; the knob's picture on screen follows
// in a short animation.
TYPED_TEST(TrimRange, ATooShortRangeSnapsBackWithinTheKnobsBoundsThenReports)
{
    auto& range = this->range();
    auto& driver = this->timeline.driver;
    std::vector<double> reportedStarts;
    if constexpr (std::is_same_v<TypeParam, TrimFamily>)
        this->timeline.receiver->onTrimChanged = [&] { reportedStarts.push_back(this->timeline.view->currentTrimStart()); };
    this->place(4, 6, 5, 4);
    auto knob = range.startKnob;
    const Point from = this->onKnob(*knob);
    auto finger = driver.touchDown(from);
    driver.touchMove({ { finger, { from.x + 1.95 * this->pointsPerSecond(), from.y } } });
    ASSERT_NEAR(knob->knobTimePoint, 5.95, 1e-9);
    const double releasedX = knob->frame().origin.x;
    driver.touchUp({ finger });
    EXPECT_NEAR(knob->knobTimePoint, 5.9, 1e-9);
    EXPECT_EQ(this->reports().trimChanged, 2);
    if constexpr (std::is_same_v<TypeParam, TrimFamily>) {
        ASSERT_EQ(reportedStarts.size(), 2u);
        EXPECT_NEAR(reportedStarts.back(), 5.9, 1e-9) << "the report carries the corrected range";
    }
    EXPECT_TRUE(range.animating);
    driver.advance(0.1);
    const double midway = knob->presentationFrame().origin.x;
    EXPECT_LT(midway, releasedX);
    EXPECT_GT(midway, knob->frame().origin.x);
    driver.advance(0.15);
    EXPECT_FALSE(range.animating);
    EXPECT_FALSE(this->container().animating);
    EXPECT_NEAR(knob->presentationFrame().origin.x, knob->frame().origin.x, 1e-9);

    // At the very start the correction stops at the knob's bound.
    this->place(0, 0.05, 0, 4);
    finger = driver.touchDown(this->onKnob(*range.startKnob));
    driver.touchMove({ { finger, { this->onKnob(*range.startKnob).x - 5, from.y } } });
    driver.touchUp({ finger });
    EXPECT_EQ(range.startKnob->knobTimePoint, 0);
    driver.advance(0.3);
}

// The first finger's knob drag is given up when the second joins in: the knob returns to 4 with
// the play-head at 5 and no further report, and both fingers go on as a pinch.
TYPED_TEST(TrimRange, ASecondFingerRestoresTheKnobAndTheTwoFingersZoom)
{
    auto& range = this->range();
    auto& driver = this->timeline.driver;
    this->place(4, 6, 5);
    auto knob = range.startKnob;
    const Point from = this->onKnob(*knob);
    auto finger = driver.touchDown(from);
    driver.touchMove({ { finger, { from.x + 40, from.y } } });
    ASSERT_GT(knob->knobTimePoint, 4.5);
    const double width = this->timeline.stripWidth();
    const Point strip = this->at(300);
    auto second = driver.touchDown(strip);
    driver.touchMove({ { finger, { from.x + 30, from.y } } });
    EXPECT_EQ(knob->knobTimePoint, 4);
    EXPECT_FALSE(knob->dragging);
    EXPECT_NEAR(this->timeline.view->currentTime, 5, 1e-9);
    EXPECT_EQ(this->reports().trimChanged, 1) << "no report for the restore";
    EXPECT_TRUE(this->container().pinching);
    for (int step = 1; step <= 5; ++step) {
        // Each step parts the fingers by 20 points, 100 in all, which must widen the strip but
        // leave the knob's time alone.
        driver.touchMove({ { finger, { from.x + 30 - 10 * step, from.y } }, { second, { strip.x + 10 * step, strip.y } } });
        driver.advance(0.02);
    }
    driver.touchUp({ finger, second });
    driver.advance(0.3);
    EXPECT_FALSE(this->container().pinching);
    EXPECT_GT(this->timeline.stripWidth(), width);
    EXPECT_EQ(this->reports().trimChanged, 1);
    EXPECT_EQ(knob->knobTimePoint, 4);
}

// The end's time of 10 lies off screen to the right, so its bar is pinned at 370 to 390. A drag
// counts from the time under that pinned place, not from 10, or the knob would jump away from the
// finger.
TYPED_TEST(TrimRange, AKnobPinnedAtAnEdgeIsGrabbedWhereItStands)
{
    auto& range = this->range();
    auto& driver = this->timeline.driver;
    this->place(0, 10, 5, 4);
    auto end = range.endKnob;
    ASSERT_EQ(end->knobPositionOnScreen, 390 - 20);
    const double placedTime = this->timeAt(370);
    // The grab starts inside the right zone: no auto-scroll on the way out of it.
    const Point from = this->onKnob(*end);
    auto finger = driver.touchDown(from);
    driver.touchMove({ { finger, { from.x + 4, from.y } } });
    EXPECT_FALSE(range.isEdgeScrolling());
    driver.touchMove({ { finger, { from.x - 40, from.y } } });
    EXPECT_NEAR(end->knobTimePoint, placedTime - 40 / this->pointsPerSecond(), 1e-9);
    driver.touchUp({ finger });
}

// The zones are 40 points deep, and the strength is how far the finger is inside one, negative on
// the left. At 380 of 390 that is 380 - 350 = 30, times 5 gives 150 points per second; at 0 it is
// -40, or 200 points per second back.
TYPED_TEST(TrimRange, AFingerRestingAtAnEdgeScrollsTheStripAtFivePointsPerSecondPerPoint)
{
    auto& range = this->range();
    auto& driver = this->timeline.driver;
    this->place(4, 6, 5, 4);
    auto end = range.endKnob;
    const double offset0 = range.stripScrollOffset();
    const Point from = this->onKnob(*end);
    auto finger = driver.touchDown(from);
    // To W - 10: strength 30, 150 points per second; the knob is held under the finger.
    driver.touchMove({ { finger, this->at(380) } });
    ASSERT_TRUE(range.isEdgeScrolling());
    EXPECT_EQ(range.edgeScrollStrength, 30);
    const double held = range.edgeScrollingKnobPosition;
    EXPECT_NEAR(held, 370, 1e-9) << "10 points left of the finger, as grabbed";
    // Late, uneven ticks: the clock jumps and the repeating timer fires once per jump.
    auto clock = std::make_shared<VirtualClock>();
    // The new clock starts at the old one's time, so that the exchange itself moves nothing.
    clock->set(RunLoop::main().now());
    RunLoop::main().setClock(clock);
    double previousTime = end->knobTimePoint;
    // The jumps add up to 1 s, so the strip must have moved 150 points. A scroll that counted
    // ticks instead of elapsed time would miss that.
    const double jumps[] = { 0.037, 0.21, 0.013, 0.35, 0.1, 0.29 };
    for (double jump : jumps) {
        clock->set(clock->now() + jump);
        RunLoop::main().runUntilIdle();
        EXPECT_GT(end->knobTimePoint, previousTime);
        previousTime = end->knobTimePoint;
        EXPECT_NEAR(end->knobPositionOnScreen, held, 1e-6);
    }
    EXPECT_NEAR(range.stripScrollOffset() - offset0, 150, 1e-6);
    EXPECT_NEAR(end->knobTimePoint, this->timeAt(held), 1e-9);
    EXPECT_NEAR(this->timeline.view->currentTime, range.stripPositionToTime(range.stripScrollOffset()), 1e-9);
    driver.touchUp({ finger });
    driver.advance(0.3);

    // At x 0: 200 points per second the other way.
    this->place(4, 6, 5, 4);
    auto start = range.startKnob;
    const double offset1 = range.stripScrollOffset();
    finger = driver.touchDown(this->onKnob(*start));
    driver.touchMove({ { finger, this->at(0) } });
    EXPECT_EQ(range.edgeScrollStrength, -40);
    driver.advance(0.5);
    // Half a second at -200 points per second is -100; the 2 points allowed are 0.01 s of travel.
    EXPECT_NEAR(range.stripScrollOffset() - offset1, -100, 2.01) << "within one tick";
    driver.touchUp({ finger });
    driver.advance(0.3);
}

// At 365 the finger is 15 points into the zone, which gives 75 points per second, so 8 s allow for
// 600 points of travel before the end of the video has to stop both.
TYPED_TEST(TrimRange, TheEndKnobDrivenIntoTheVideoEndStopsThereAndTheStripWithIt)
{
    auto& range = this->range();
    auto& driver = this->timeline.driver;
    this->place(4, 6, 5, 4);
    auto end = range.endKnob;
    const int moved = this->reports().moved;
    auto finger = driver.touchDown(this->onKnob(*end));
    driver.touchMove({ { finger, this->at(365) } });
    ASSERT_TRUE(range.isEdgeScrolling());
    const double held = range.edgeScrollingKnobPosition;
    driver.advance(8);
    EXPECT_EQ(end->knobTimePoint, 10);
    const double heldOffset = range.stripScrollOffset();
    // With the end knob held at 355, the strip's last point lies 355 - 195 = 160 points right of
    // the play-head, so the offset is the width less 160.
    EXPECT_NEAR(heldOffset, this->timeline.stripWidth() - (held - 195), 1e-6) << "the strip stops with the video's end under the knob";
    driver.advance(1);
    EXPECT_EQ(range.stripScrollOffset(), heldOffset);
    EXPECT_TRUE(range.isEdgeScrolling()) << "it runs while the finger rests";
    // The next move, with the end 20 points or more inside the screen, stops it.
    driver.touchMove({ { finger, this->at(366) } });
    EXPECT_FALSE(range.isEdgeScrolling());
    EXPECT_EQ(end->knobTimePoint, 10);
    // Lifting: the play-head animates back to its drag-start time in 0.2 s.
    driver.touchUp({ finger });
    EXPECT_TRUE(this->container().animating);
    driver.advance(0.1);
    const double midway = this->timeline.scroller().layer()->presentationBounds().origin.x;
    EXPECT_LT(midway, heldOffset);
    EXPECT_GT(midway, range.timeToStripPosition(5));
    driver.advance(0.15);
    EXPECT_FALSE(this->container().animating);
    EXPECT_NEAR(this->timeline.view->currentTime, 5, 1e-9);
    EXPECT_EQ(this->reports().moved, moved + 1);
}

// The pinned end knob is touched at 380, inside the right zone that begins at 350. Until the
// finger has been outside, here at 300, moving within the zone must not scroll, or grabbing a
// pinned knob would make the strip run off.
TYPED_TEST(TrimRange, ADragBegunInAnEdgeZoneAutoScrollsOnlyAfterLeavingBothZones)
{
    auto& range = this->range();
    auto& driver = this->timeline.driver;
    this->place(0, 10, 5, 4);
    const Point from = this->onKnob(*range.endKnob);
    auto finger = driver.touchDown(from);
    driver.touchMove({ { finger, this->at(385) } });
    EXPECT_FALSE(range.isEdgeScrolling());
    driver.touchMove({ { finger, this->at(300) } });
    EXPECT_FALSE(range.isEdgeScrolling());
    driver.touchMove({ { finger, this->at(380) } });
    EXPECT_TRUE(range.isEdgeScrolling());
    driver.touchUp({ finger });
    EXPECT_FALSE(range.isEdgeScrolling());
    driver.advance(0.3);
}

// An animated move pauses the player and shuts out touches while it runs; when it is done the
// player stands at the target and both are restored. The view's playing flag stays true meanwhile,
// which tells this pause from a stop.
TEST(TrimRangeMoves, AnAnimatedMoveWhilePlayingPausesAndResumesAtTheTarget)
{
    TimelineFixture<ZKVideoTimelineTrrmmView, TrimReceiver> timeline(136);
    auto& view = *timeline.view;
    auto& range = timeline.container().trimView();
    view.setTrimIsEnabled(true);
    view.setTrimWithStartEnd(0, 10);
    view.play();
    ASSERT_TRUE(stepUntil({ view.player() }, [&] { return view.player()->timeControlStatus() == PlayerTimeControlStatus::Playing; }));
    range.animateTo(2);
    EXPECT_EQ(view.player()->timeControlStatus(), PlayerTimeControlStatus::Paused);
    EXPECT_TRUE(view.playing) << "the view's own flag stays";
    EXPECT_FALSE(view.userInteractionEnabled);
    timeline.driver.advance(0.25);
    EXPECT_EQ(timeline.receiver->reports.moved, 1);
    EXPECT_TRUE(view.userInteractionEnabled);
    EXPECT_NE(view.player()->rate(), 0);
    EXPECT_NEAR(view.player()->currentTime().seconds(), 2, 0.05);

    // Without a player nothing happens and nothing is reported.
    auto bare = ZKVideoTimelineTrrmmView::create({ 0, 0, 390, 136 });
    auto receiver = std::make_shared<TrimReceiver>();
    bare->playStatusReceiver = receiver;
    bare->timelineView()->trimView().animateTo(1);
    EXPECT_FALSE(bare->timelineView()->animating);
    timeline.driver.advance(0.3);
    EXPECT_EQ(receiver->reports.moved, 0);
}

TEST(TrimRangeMoves, TheSplitViewsAnimatedRangeMoveTakesTheKnobsAndPlayheadThereIn02Seconds)
{
    TimelineFixture<ZKOSVideoTimelineDoesView, SplitReceiver> timeline(100);
    auto& view = *timeline.view;
    view.setTrimRange(5, 10, std::nullopt, false);
    view.setTrimRange(2, 4, 3.0, true);
    EXPECT_TRUE(timeline.container().animating);
    timeline.driver.advance(0.25);
    EXPECT_FALSE(timeline.container().animating);
    const auto trim = timeline.container().currentTrim();
    EXPECT_EQ(trim.start, 2);
    EXPECT_EQ(trim.end, 4);
    // The play-head's time is worked out from the scroll offset, hence the tolerance; the knob
    // times are compared exactly.
    EXPECT_NEAR(view.currentTime, 3, 1e-9);
    EXPECT_EQ(timeline.receiver->reports.moved, 1);
}

// With the clip shorter than the 0.1 s minimum, no pair of knob times can be far enough apart, and
// a lower limit of 0.1 for the end would lie outside the clip. Whatever the drag, both times must
// stay within 0 and the duration.
TEST(TrimRangeMoves, AClipShorterThanTheMinimumRangeKeepsEveryKnobInsideIt)
{
    test::ClipSpec spec;
    spec.width = 90;
    spec.height = 160;
    spec.seconds = 0.08;
    auto asset = Asset::createWithURL(test::makeClip("short.mp4", spec));
    UITestDriver driver(Window::create({ 0, 0, 390, 400 }));
    auto view = ZKVideoTimelineTrrmmView::create({ 0, 0, 390, 136 });
    driver.window().addSubview(view);
    view->timelineView()->strip().imageSourceFactory = HeldSource::factory(std::make_shared<HeldSource::Log>());
    view->newWithAsset(asset);
    driver.runUntilIdle();
    const double duration = view->duration;
    ASSERT_GT(duration, 0);
    // Checks the encoded length, which can differ from the 0.08 asked for; at 0.1 or more the test
    // would miss its case.
    ASSERT_LT(duration, 0.1);
    view->setTrimIsEnabled(true);
    view->setTrimWithStartEnd(0, duration);
    auto& range = view->timelineView()->trimView();
    for (const double dx : { -200.0, -30.0, 30.0, 200.0 }) {
        for (const bool startKnob : { true, false }) {
            SCOPED_TRACE(testing::Message() << dx << (startKnob ? " start" : " end"));
            // Looked up afresh for each drag, since an earlier one may have swapped the two roles.
            auto knob = startKnob ? range.startKnob : range.endKnob;
            const Point from = view->timelineView()->convertPointToView({ knob->frame().origin.x + 15, 60 }, nullptr);
            auto finger = driver.touchDown(from);
            driver.touchMove({ { finger, { from.x + dx / 2, from.y } } });
            driver.touchMove({ { finger, { from.x + dx, from.y } } });
            driver.touchUp({ finger });
            driver.advance(0.3);
            for (const auto& k : { range.startKnob, range.endKnob }) {
                EXPECT_GE(k->knobTimePoint, 0);
                EXPECT_LE(k->knobTimePoint, duration);
            }
        }
    }
    view->currentTrimStart();
    EXPECT_EQ(view->leftLabel()->text(), "Start 0:00");
    EXPECT_EQ(view->middleLabel()->text(), "0:00");
    EXPECT_EQ(view->rightLabel()->text(), "Tail 0:00");
    view->stop();
}

}
