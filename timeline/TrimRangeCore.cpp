/*
 * Maps two knob times onto a scrolling, zoomable strip and back, and draws the frame between them.
 * The knobs' times are the lasting state; screen positions and frames are worked out again from
 * them by layoutKnobs whenever a time, the scroll or the zoom has changed. A drag goes through the
 * bounds and clamping helpers into setKnobTime, and ends in finishKnobMove. While the edge
 * auto-scroll runs, a timer does the same work on each tick and moves the play-head too.
 * attachToTimeline and resetForDuration must come first, since without a scroller or a duration
 * the conversions return 0.
 */
#include "timeline/TrimRangeCore.h"

#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/TrimKnobCore.h"
#include "timeline/VideoTimelineCore.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

using namespace tov;

namespace {

// A new asset shows this much of its start as the range until the screen sets one.
constexpr double kInitialRange = 3.0;
// Redraws per second while something animates, and auto-scroll ticks.
constexpr double kTickInterval = 0.01;
constexpr double kMoveDuration = 0.2;
// A handle within 20 points of an edge stands pinned there.
constexpr double kEdgePin = 20;
// A bound counts as on screen when it lies this far inside either edge.
constexpr double kBoundMargin = 20;
// The auto-scroll moves the strip this many points per second per point of strength.
constexpr double kEdgeScrollSpeed = 5;

const Color kSolid = Color::fromHSB(0.1, 0.8, 1.0, 1.0);
const Color kFaint = Color::fromHSB(0.1, 0.8, 1.0, 0.3);

}

TrimRangeCore::TrimRangeCore(std::shared_ptr<TrimKnobCore> start, std::shared_ptr<TrimKnobCore> end)
    : startKnob(std::move(start))
    , endKnob(std::move(end))
{
    userInteractionEnabled = false;
    setBackgroundColor(Color::clear());
    edgeScrollLastChangedTime = RunLoop::main().now();
}

// Needs this view to be owned by a shared_ptr already, because of shared_from_this, so the
// constructor could not do this work.
void TrimRangeCore::attachToTimeline(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TimelineScrollerCore>& scroller)
{
    timelineView = container;
    parentScroller = scroller;
    setFrame(container->frame());
    auto self = std::static_pointer_cast<TrimRangeCore>(shared_from_this());
    startKnob->attachKnob(container, self);
    endKnob->attachKnob(container, self);
    // The knobs become siblings of this view inside the container, not its children. That is why
    // layoutKnobs adds this view's own y origin to their frames.
    container->addSubview(startKnob);
    container->addSubview(endKnob);
}

void TrimRangeCore::resetForDuration(double seconds)
{
    // Set before the layout, which divides by it. A 10 s video then starts with the range 0 to 3,
    // a 2 s video with 0 to 2.
    movieDuration = seconds;
    startKnob->knobTimePoint = 0;
    endKnob->knobTimePoint = std::min(kInitialRange, seconds);
    layoutKnobs();
}

double TrimRangeCore::containerWidth() const
{
    auto container = timelineView.lock();
    return container ? container->frame().size.width : 0;
}

double TrimRangeCore::stripWidth() const
{
    auto scroller = parentScroller.lock();
    return scroller ? scroller->frameImagesView()->frame().size.width : 0;
}

double TrimRangeCore::stripScrollOffset() const
{
    auto scroller = parentScroller.lock();
    return scroller ? scroller->contentOffset().x : 0;
}

// With a 10 s video on a strip 1000 points wide, 2.5 s lies at 250. The negated test also turns
// away a NaN duration, which a plain "<= 0" would let through.
double TrimRangeCore::timeToStripPosition(double time) const
{
    if (!(movieDuration > 0))
        return 0;
    return time / movieDuration * stripWidth();
}

double TrimRangeCore::stripPositionToTime(double x) const
{
    const double width = stripWidth();
    if (!(width > 0))
        return 0;
    return x / width * movieDuration;
}

// The scroll offset is the strip position under the middle of the container, hence the half width.
// With offset 200 and a container 400 wide, screen x 0 is strip position 0 and screen x 300 is
// 300.
double TrimRangeCore::screenToStripPosition(double x) const
{
    return stripScrollOffset() + x - containerWidth() / 2;
}

double TrimRangeCore::stripToScreenPosition(double x) const
{
    return x - stripScrollOffset() + containerWidth() / 2;
}

double TrimRangeCore::knobScreenPosition(const TrimKnobCore& knob) const
{
    return stripToScreenPosition(timeToStripPosition(knob.knobTimePoint));
}

double TrimRangeCore::minimumTrimWidth() const
{
    return timeToStripPosition(std::min(minimumTrimDuration, movieDuration));
}

std::shared_ptr<TrimKnobCore> TrimRangeCore::otherKnob(const TrimKnobCore& knob) const
{
    return &knob == startKnob.get() ? endKnob : startKnob;
}

// Places the handles for display without touching their times. With w 400 and m 10, a start at -50
// and an end at 500 come out at 20 and 380.
TrimRangeCore::KnobPositions TrimRangeCore::knobScreenPositions() const
{
    const double w = containerWidth();
    const double s = knobScreenPosition(*startKnob);
    const double e = knobScreenPosition(*endKnob);
    const double m = minimumTrimWidth();
    KnobPositions placed;
    // The pin gives way when the end is itself near the left edge: with e 15 and m 10 the start
    // goes to 5, not 20, and keeps its distance.
    placed.start = s < kEdgePin ? std::min(kEdgePin, e - m) : std::min(s, w);
    // The end is pinned 20 points inside the right edge unless the start leaves no room there.
    // With w 400, m 10 and s 395, it goes to 405, just off screen, instead of back across the
    // start.
    if (e < 0)
        placed.end = 0;
    else if (e + kEdgePin > w)
        placed.end = s + m + kEdgePin > w ? s + m : w - kEdgePin;
    else
        placed.end = e;
    const double apart = std::fabs(placed.start - placed.end);
    // Knobs closer than the minimum are spread evenly about their middle: 100 and 104 with m 10
    // become 97 and 107.
    if (apart < m) {
        const double d = (m - apart) / 2;
        placed.start -= d;
        placed.end += d;
    }
    return placed;
}

void TrimRangeCore::layoutKnobs()
{
    if (isHidden())
        return;
    const KnobPositions placed = knobScreenPositions();
    // Holds the pinned position, so timeAtKnobPosition gives the time under the handle as drawn,
    // which differs from knobTimePoint while the handle is pinned.
    startKnob->knobPositionOnScreen = placed.start;
    endKnob->knobPositionOnScreen = placed.end;
    const double y = frame().origin.y;
    const double height = frame().size.height;
    const double width = knobWidth + 2 * knobWidthExtend;
    // Handles sit outside the range, each with 5 extra points on both sides. A start placed at 100
    // gets a frame from 75 to 105, an end placed at 300 one from 295 to 325.
    startKnob->setFrame({ placed.start - knobWidth - knobWidthExtend, y, width, height });
    endKnob->setFrame({ placed.end - knobWidthExtend, y, width, height });
    setNeedsDisplay();
}

double TrimRangeCore::timeAtKnobPosition(const TrimKnobCore& knob) const
{
    return stripPositionToTime(screenToStripPosition(knob.knobPositionOnScreen));
}

// The bounds ignore where the other knob is, so a knob may be dragged past it. In a 10 s video the
// start may take 0 to 9.9 and the end 0.1 to 10.
TrimRangeCore::TimeBounds TrimRangeCore::knobTimeBounds(const TrimKnobCore& knob) const
{
    // Below the minimum range the usual bounds would cross (the start's upper bound
    // negative, the end's lower bound past the end).
    if (movieDuration < minimumTrimDuration)
        return { 0, std::max(movieDuration, 0.0) };
    if (&knob == startKnob.get())
        return { 0, movieDuration - minimumTrimDuration };
    if (&knob == endKnob.get())
        return { minimumTrimDuration, movieDuration };
    return { 0, movieDuration };
}

TrimRangeCore::BoundsVisible TrimRangeCore::boundsOnScreen(const TrimKnobCore& knob, double margin) const
{
    const TimeBounds bounds = knobTimeBounds(knob);
    const double w = containerWidth();
    auto visible = [&](double time) {
        const double x = stripToScreenPosition(timeToStripPosition(time));
        return x >= margin && x <= w - margin;
    };
    return { visible(bounds.lower), visible(bounds.upper) };
}

// Asks whether the bound in the direction of the scroll is already in view, not whether the knob
// has arrived at it. Strength 0 has no direction and gives false.
bool TrimRangeCore::isBoundReached(const TrimKnobCore& knob, double strength) const
{
    const BoundsVisible visible = boundsOnScreen(knob, kBoundMargin);
    if (strength > 0)
        return visible.upper;
    if (strength < 0)
        return visible.lower;
    return false;
}

TrimRangeCore::ClampedTime TrimRangeCore::clampedKnobTime(const TrimKnobCore& knob, double x, double base) const
{
    const double t = stripPositionToTime(x) + base;
    const TimeBounds bounds = knobTimeBounds(knob);
    return { std::min(std::max(t, bounds.lower), bounds.upper), t < bounds.lower || t > bounds.upper };
}

// Stores the time unchecked, so callers clamp it to knobTimeBounds first, as edgeScrollTimerFired
// does.
void TrimRangeCore::setKnobTime(TrimKnobCore& knob, double time)
{
    knob.knobTimePoint = time;
    layoutKnobs();
    if (auto container = timelineView.lock())
        container->seekPlayer(knob.knobTimePoint);
}

void TrimRangeCore::finishKnobMove(double time)
{
    // Must be read before it is cleared below; clearing it keeps the next drag from ending in an
    // animation it did not earn.
    if (edgeScrolled)
        animateTo(time);
    else if (auto main = mainView.lock())
        main->seekExactlyTo(time, true);
    edgeScrolled = false;
}

void TrimRangeCore::animateTo(double time)
{
    animateMove(std::nullopt, std::nullopt, true, time);
}

void TrimRangeCore::animateMove(std::optional<double> start, std::optional<double> end, bool playHeadOnly, double time)
{
    TOV_ASSERT_MAIN_THREAD("TrimRangeCore::animateMove");
    auto main = mainView.lock();
    auto container = timelineView.lock();
    if (!main || !container || !main->player())
        return;
    auto player = main->player();
    // Pauses the player alone and leaves main->playing as it was, which is how the completion
    // knows whether to resume.
    if (player->timeControlStatus() == PlayerTimeControlStatus::Playing)
        player->pause();
    // While this is set, the playback tick, once past its end check, neither moves the play-head
    // nor restarts the paused player.
    container->animating = true;
    main->userInteractionEnabled = false;
    container->startAnimations();
    std::weak_ptr<VideoTimelineCore> weakMain = main;
    std::weak_ptr<TimelineContainerCore> weakContainer = container;
    // The first block captures locals by reference, so it must run before this method returns. The
    // completion runs later and therefore copies the time and holds the views weakly.
    ViewAnimation::animate(
        kMoveDuration, 0, TimingCurve::easeOut(),
        [&] {
            if (!playHeadOnly)
                container->setTrim(start, end);
            container->movePlayhead(time, false);
        },
        [weakMain, weakContainer, time](bool) {
            auto main = weakMain.lock();
            auto container = weakContainer.lock();
            if (!main || !container)
                return;
            main->userInteractionEnabled = true;
            if (main->playing) {
                main->seekExactlyTo(time, false);
                if (main->player())
                    main->player()->play();
            } else {
                main->seekExactlyTo(time, true);
            }
            container->animating = false;
            container->updateManualScrolledAfterEnd();
            container->stopAnimations();
            main->sendVideoTimelineMoved();
        });
}

void TrimRangeCore::startAnimating()
{
    // Dropping the old timer keeps repeated calls from leaving two repeating ticks, one of which
    // could no longer be stopped.
    if (animationTimer)
        animationTimer->invalidate();
    auto self = std::static_pointer_cast<TrimRangeCore>(shared_from_this());
    animationTimer = Timer::scheduledTimer(kTickInterval, self, &TrimRangeCore::animationTick, true);
    animating = true;
}

void TrimRangeCore::stopAnimating()
{
    // Cleared along with the last redraw request, so that the closing picture uses the knobs'
    // final frames and not their presentation frames.
    animating = false;
    setNeedsDisplay();
    if (animationTimer)
        animationTimer->invalidate();
}

void TrimRangeCore::animationTick(Timer&)
{
    if (animating)
        setNeedsDisplay();
}

// Meant to be called again and again during a drag: the first call starts the timer, later ones
// update the strength, knob and finger position of the running scroll.
void TrimRangeCore::edgeScroll(const std::shared_ptr<TrimKnobCore>& knob, double strength, double knobPosition)
{
    const bool changed = strength != edgeScrollStrength;
    if (changed)
        edgeScrollStrength = strength;
    if (isEdgeScrolling()) {
        // The offset is reckoned from the last change, so a new strength starts a
        // new stretch from where the strip is now.
        if (changed) {
            // Without this new base, going from strength 10 to 20 after one second would make the
            // offset jump from 50 points to 100 at once.
            edgeScrollLastChangedPosition = stripScrollOffset();
            edgeScrollLastChangedTime = RunLoop::main().now();
        }
    } else {
        startEdgeScrollTimer();
        edgeScrolled = true;
    }
    edgeScrollingKnobPosition = knobPosition;
    edgeScrollingKnob = knob;
}

void TrimRangeCore::startEdgeScrollTimer()
{
    if (edgeScrollTimer)
        edgeScrollTimer->invalidate();
    auto self = std::static_pointer_cast<TrimRangeCore>(shared_from_this());
    edgeScrollTimer = Timer::scheduledTimer(kTickInterval, self, &TrimRangeCore::edgeScrollTimerFired, true);
    edgeScrollLastChangedTime = RunLoop::main().now();
    edgeScrollLastChangedPosition = stripScrollOffset();
}

// Leaves edgeScrolled set, because finishKnobMove still has to learn that a scroll took place
// during the drag.
void TrimRangeCore::stopEdgeScroll()
{
    if (edgeScrollTimer)
        edgeScrollTimer->invalidate();
    edgeScrollStrength = 0;
    edgeScrollingKnob = nullptr;
}

bool TrimRangeCore::isEdgeScrolling() const
{
    // An invalidated timer stays in the field, so a null test alone would report a stopped scroll
    // as running.
    return edgeScrollTimer && edgeScrollTimer->isValid();
}

// Strength 10 gives 50 points per second, so 25 points after half a second; a negative strength
// gives a negative distance.
double TrimRangeCore::edgeScrollDistance() const
{
    return edgeScrollStrength * kEdgeScrollSpeed * (RunLoop::main().now() - edgeScrollLastChangedTime);
}

double TrimRangeCore::edgeScrollOffset(double distance) const
{
    // Offset 0 puts the strip's start in the middle of the container and the full width puts its
    // end there, so the scroll stops at either.
    return std::clamp(edgeScrollLastChangedPosition + distance, 0.0, std::max(stripWidth(), 0.0));
}

void TrimRangeCore::edgeScrollTimerFired(Timer&)
{
    // The local copy keeps the knob alive even if edgeScrollingKnob is cleared during the calls
    // below.
    auto knob = edgeScrollingKnob;
    auto container = timelineView.lock();
    if (!knob || !container)
        return;
    // Worked out from the elapsed time, not summed per tick: late ticks only make it
    // coarser, never slower.
    const double offset = edgeScrollOffset(edgeScrollDistance());
    const TimeBounds bounds = knobTimeBounds(*knob);
    double t = stripPositionToTime(offset + edgeScrollingKnobPosition - containerWidth() / 2);
    // For a 10 s video, a 1000 point strip, a 400 point container, offset 900 and the end knob at
    // 380, t is 10.8 and over is 0.8. The play-head goes to 9.0 - 0.8 = 8.2, offset 820, where the
    // bound at 10 s shows at 380 again.
    double over = 0;
    if (t > bounds.upper)
        over = t - bounds.upper;
    else if (t < bounds.lower)
        over = t - bounds.lower;
    t = std::clamp(t, bounds.lower, bounds.upper);
    setKnobTime(*knob, t);
    // Tested after the new time is stored, and strictly, so knobs at equal times are not swapped.
    if ((knob == startKnob && endKnob->knobTimePoint < t) || (knob == endKnob && t < startKnob->knobTimePoint))
        container->swapKnobs();
    // Held back by the overshoot, so that a knob on its bound stays under the finger.
    container->movePlayhead(stripPositionToTime(offset) - over, true);
}

TrimFrameGeometry TrimRangeCore::frameGeometry() const
{
    auto frameOf = [&](const TrimKnobCore& knob) {
        // During animations the frame follows the knobs as they are on screen.
        return animating ? knob.presentationFrame() : knob.frame();
    };
    TrimFrameGeometry::Input input;
    input.startKnobFrame = frameOf(*startKnob);
    input.endKnobFrame = frameOf(*endKnob);
    input.startTime = startKnob->knobTimePoint;
    input.endTime = endKnob->knobTimePoint;
    input.containerWidth = containerWidth();
    // Not clamped to the video: scrolled to the start in a 400 point container, a 10 s video on
    // 1000 points has its left edge at -2 s.
    input.leftEdgeTime = stripPositionToTime(screenToStripPosition(0));
    input.rightEdgeTime = stripPositionToTime(screenToStripPosition(input.containerWidth));
    // Slightly less than the pin distance, 18 points instead of 20, expressed as time at the
    // current zoom.
    input.edgeMarginTime = 0.9 * stripPositionToTime(kEdgePin);
    return TrimFrameGeometry::make(input);
}

void TrimRangeCore::drawRect(GraphicsContext& context, const Rect&)
{
    const TrimFrameGeometry geometry = frameGeometry();
    if (!geometry.drawn)
        return;
    for (const Rect& marker : geometry.markers) {
        context.setFillColor(kFaint);
        context.fillRect(marker);
    }
    BezierPath path = BezierPath::roundedRect(geometry.outer, TrimFrameGeometry::kOuterCornerRadius);
    path.append(BezierPath::roundedRect(geometry.hole, TrimFrameGeometry::kHoleCornerRadius));
    // The hole lies in the same path as the outer shape, and with the even-odd rule the area
    // covered by both stays unfilled, leaving just the border.
    path.fillRule = FillRule::EvenOdd;
    context.setFillColor(geometry.faint ? kFaint : kSolid);
    context.fillPath(path);
}
