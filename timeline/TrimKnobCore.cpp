/*
 * Turns touches on a knob into changes of its time. touchesBegan starts a drag when the finger is
 * the sole one on the timeline; dragMoved then works out a new time from finger and scroll
 * movement together, or leaves the knob to the range view's edge scroll; dragEnded or cancelDrag
 * closes the drag. What beginDrag records is the base for the moves and for the way back. On
 * begin, end and cancel the container is called first, because the finger counts tested afterwards
 * must be up to date.
 */
#include "timeline/TrimKnobCore.h"

#include "timeline/TimelineContainerCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/VideoTimelineCore.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

using namespace tov;

namespace {

// A finger this close to a container edge scrolls the strip by itself.
constexpr double kEdgeZone = 40;
// While the candidate time lies up to this many points past the other knob, the
// knob rests on the other knob's time; further on it trails the candidate by as much.
constexpr double kCrossingHold = 20;
constexpr double kSnapBackDuration = 0.2;

}

TrimKnobCore::TrimKnobCore()
{
    setBackgroundColor(Color::clear());
    userInteractionEnabled = true;
    multipleTouchEnabled = true;
}

void TrimKnobCore::attachKnob(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TrimRangeCore>& range)
{
    timelineView = container;
    trimView = range;
}

std::shared_ptr<VideoTimelineCore> TrimKnobCore::timeline() const
{
    auto container = timelineView.lock();
    return container ? container->mainView.lock() : nullptr;
}

void TrimKnobCore::reportTrimChanged() const
{
    if (auto main = timeline())
        main->sendVideoTimelineTrimChanged();
}

// Follows the first finger in the list; 0 stands for no finger or no container.
double TrimKnobCore::fingerX() const
{
    auto container = timelineView.lock();
    if (!container || allTouches.empty())
        return 0;
    return allTouches.front()->locationInView(container.get()).x;
}

// In a 400-point container, x 390 gives 30, x 15 gives -25 and x 200 gives 0, so the strength
// grows towards the edge.
double TrimKnobCore::edgeStrength(double x) const
{
    auto container = timelineView.lock();
    const double w = container ? container->frame().size.width : 0;
    if (x >= w - kEdgeZone)
        return x + kEdgeZone - w;
    if (x <= kEdgeZone)
        return x - kEdgeZone;
    return 0;
}

void TrimKnobCore::beginDrag()
{
    auto container = timelineView.lock();
    auto range = trimView.lock();
    auto main = timeline();
    if (!container || !range || allTouches.empty())
        return;
    dragging = true;
    dragStartPoint = allTouches.front()->locationInView(container.get());
    startKnobTimePoint = knobTimePoint;
    dragStartOffset = range->stripScrollOffset();
    startTimeOutOfScreen = range->timeAtKnobPosition(*this) - startKnobTimePoint;
    startCurrentTime = main ? main->currentTime : 0;
    // A drag that starts inside an edge zone must not scroll at once; dragMoved lifts this when
    // the finger has left the zone.
    ignoreEdgeScroll = edgeStrength(dragStartPoint.x) != 0;
}

void TrimKnobCore::dragMoved()
{
    auto container = timelineView.lock();
    auto range = trimView.lock();
    if (!container || !range)
        return;
    const double x = fingerX();
    // Finger movement and scrolling together, along the strip.
    const double disp = (range->stripScrollOffset() - dragStartOffset) + (x - dragStartPoint.x);
    const double tBase = startKnobTimePoint + startTimeOutOfScreen;
    // tCand is where the knob would go unhindered, tFinger the time right under the finger. Their
    // distance, grab, is how far from the knob's position the finger took hold.
    const double tCand = tBase + range->stripPositionToTime(disp);
    const double tFinger = range->stripPositionToTime(range->screenToStripPosition(x));
    const double grab = range->timeToStripPosition(tCand - tFinger);
    const double tOther = range->otherKnob(*this)->knobTimePoint;
    // c holds the knob back at the crossing: 12 points past the other knob gives -12, so it rests
    // there; 35 points past gives -20, so it sits 15 points beyond. Moving left, the signs turn
    // round.
    double c = 0;
    if (tBase < tOther && tOther < tCand)
        c = std::max(range->timeToStripPosition(tOther - tCand), -kCrossingHold);
    else if (tCand < tOther && tOther < tBase)
        c = std::min(range->timeToStripPosition(tOther - tCand), kCrossingHold);

    const TrimRangeCore::TimeBounds bounds = range->knobTimeBounds(*this);
    const bool isStart = range->startKnob.get() == this;
    const bool isEnd = range->endKnob.get() == this;
    // The swap waits until the finger itself has passed the other knob and the candidate lies
    // within the bounds this knob had before swapping.
    if (bounds.lower <= tCand && tCand <= bounds.upper && ((isStart && tOther < tFinger) || (isEnd && tFinger < tOther)))
        container->swapKnobs();

    const double strength = edgeStrength(x);
    const bool reached = range->isBoundReached(*this, strength);
    if (strength != 0 && !ignoreEdgeScroll && !reached) {
        // The tick moves the knob's time from here on.
        range->edgeScroll(std::static_pointer_cast<TrimKnobCore>(shared_from_this()), strength, x + grab + c);
    } else {
        range->setKnobTime(*this, range->clampedKnobTime(*this, disp + c, tBase).time);
        if (strength == 0) {
            // Leaving the zone arms edge scrolling for the next approach.
            ignoreEdgeScroll = false;
            if (range->isEdgeScrolling())
                range->stopEdgeScroll();
        } else if (reached && range->isEdgeScrolling()) {
            range->stopEdgeScroll();
        }
    }
    reportTrimChanged();
}

void TrimKnobCore::dragEnded()
{
    auto container = timelineView.lock();
    auto range = trimView.lock();
    if (!container || !range)
        return;
    const double gap = std::fabs(range->otherKnob(*this)->knobTimePoint - knobTimePoint);
    // A video shorter than the minimum range cannot hold one; its knobs stay where
    // they were let go.
    if (gap < TrimRangeCore::minimumTrimDuration && range->movieDuration >= TrimRangeCore::minimumTrimDuration) {
        // The dropped knob moves away from the other by what is missing: were the minimum 1
        // second, a start at 5 with the end at 5.4 would go to 4.4, and is then clamped to its
        // bounds.
        const double shortfall = TrimRangeCore::minimumTrimDuration - gap;
        const double moved = range->startKnob.get() == this ? knobTimePoint - shortfall : knobTimePoint + shortfall;
        const TrimRangeCore::TimeBounds bounds = range->knobTimeBounds(*this);
        knobTimePoint = std::clamp(moved, bounds.lower, bounds.upper);
        container->animating = true;
        range->startAnimating();
        // Weak pointers, so the completion handler keeps neither view alive.
        std::weak_ptr<TrimRangeCore> weakRange = range;
        std::weak_ptr<TimelineContainerCore> weakContainer = container;
        ViewAnimation::animate(
            kSnapBackDuration, 0, TimingCurve::easeOut(), [&] { range->layoutKnobs(); },
            [weakRange, weakContainer](bool) {
                if (auto range = weakRange.lock())
                    range->stopAnimating();
                if (auto container = weakContainer.lock())
                    container->animating = false;
            });
    }
    container->updateManualScrolledAfterEnd();
    range->finishKnobMove(startCurrentTime);
    dragging = false;
    range->stopEdgeScroll();
    // A touch that still counts as a tap sends no trim report, so callers clear the flag only
    // after this.
    if (!evaluateTap)
        reportTrimChanged();
}

void TrimKnobCore::cancelDrag()
{
    auto container = timelineView.lock();
    auto range = trimView.lock();
    if (!container || !range)
        return;
    knobTimePoint = startKnobTimePoint;
    container->updateManualScrolledAfterEnd();
    dragging = false;
    range->layoutKnobs();
    // Read before finishKnobMove, so the test below goes by the state of this drag.
    const bool scrolled = range->edgeScrolled;
    range->finishKnobMove(startCurrentTime);
    // The move back is a play-head move without force, which the fingers still down
    // would hold off: the strip goes back to the drag-start time here.
    if (scrolled)
        container->movePlayhead(startCurrentTime, true);
    range->stopEdgeScroll();
}

void TrimKnobCore::knobTapped()
{
    auto container = timelineView.lock();
    auto range = trimView.lock();
    if (!container || !range)
        return;
    range->animateTo(knobTimePoint);
    container->updateManualScrolledAfterEnd();
}

void TrimKnobCore::touchesBegan(const TouchSet& touches, const Event&)
{
    TOV_ASSERT_MAIN_THREAD("TrimKnobCore::touchesBegan");
    auto container = timelineView.lock();
    if (!container)
        return;
    container->touchesBeganIn(allTouches, touches);
    // Both counts matter: a finger elsewhere on the timeline also rules out a drag and a tap.
    if (container->allTouches.size() == 1 && allTouches.size() == 1) {
        if (!dragging)
            beginDrag();
        evaluateTap = true;
    } else {
        evaluateTap = false;
    }
}

void TrimKnobCore::touchesMoved(const TouchSet&, const Event&)
{
    auto container = timelineView.lock();
    if (!container)
        return;
    // The knob is back at its drag-start time before the container gets the two-finger move.
    if (container->allTouches.size() >= 2 && dragging)
        cancelDrag();
    container->touchesMovedIn();
    if (dragging && container->allTouches.size() == 1 && allTouches.size() == 1)
        dragMoved();
    evaluateTap = false;
}

void TrimKnobCore::touchesEnded(const TouchSet& touches, const Event&)
{
    auto container = timelineView.lock();
    if (!container)
        return;
    container->touchesEndedIn(allTouches, touches);
    if (dragging)
        dragEnded();
    // The drag is closed by now, so the tap uses the knob's final time; other fingers still down
    // rule it out.
    if (evaluateTap && container->allTouches.empty())
        knobTapped();
    evaluateTap = false;
}

void TrimKnobCore::touchesCancelled(const TouchSet& touches, const Event&)
{
    auto container = timelineView.lock();
    if (!container)
        return;
    container->touchesCancelledIn(allTouches, touches);
    // A cancelled touch closes the drag as a lifted one does, without going back to the start
    // time, but never counts as a tap.
    if (dragging)
        dragEnded();
    evaluateTap = false;
}
