/*
 * Counts taps from touch callbacks and ends the gesture once enough have lifted. A tap runs from
 * the first finger down to the last finger up, and the touch methods share its finger counts and
 * start point. Between taps a run loop timer is pending, which fails the gesture unless the next
 * touch cancels it. reset() clears the counts and the timer for a new attempt.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace tov {

namespace {

// How far a finger may move during a tap, and how far and how late the next tap of
// a multiple tap may start, as on the phone platform.
constexpr double kTapMovement = 10;
constexpr double kNextTapDistance = 40;
constexpr double kNextTapInterval = 0.35;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    std::shared_ptr<TapGestureRecognizer> r(new TapGestureRecognizer());
    if (action)
        r->addAction(std::move(action));
    return r;
}

TapGestureRecognizer::~TapGestureRecognizer()
{
    cancelTimer();
}

bool TapGestureRecognizer::isAwaitingMoreTouches() const
{
    return state() == GestureState::Possible && m_tapsDone > 0 && m_tapsDone < numberOfTapsRequired;
}

// With 2 taps required here and 1 there the answer is true, the other way round it is false; equal
// counts prevent each other.
bool TapGestureRecognizer::canPrevent(const GestureRecognizer& other) const
{
    // A single tap does not stop a double tap from following it.
    if (auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other))
        return tap->numberOfTapsRequired <= numberOfTapsRequired;
    return true;
}

void TapGestureRecognizer::cancelTimer()
{
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
    m_timer = 0;
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    // The time limit covers the gap between taps, so the timer must not fire while a finger is
    // down.
    cancelTimer();
    const Point location = touches.front()->locationInWindow();
    // Only the first finger of a tap sets its start. Later taps are measured from the first one:
    // at x 0, 30 and 60 the third fails, as 60 exceeds 40.
    if (m_touchesDown == 0) {
        if (m_tapsDone == 0)
            m_firstLocation = location;
        else if (distance(location, m_firstLocation) > kNextTapDistance)
            return failGesture();
        m_tapStart = location;
        m_maxTouchesThisTap = 0;
    }
    m_touchesDown += static_cast<int>(touches.size());
    m_maxTouchesThisTap = std::max(m_maxTouchesThisTap, m_touchesDown);
    if (m_touchesDown > numberOfTouchesRequired)
        failGesture();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    for (const auto& touch : touches) {
        if (distance(touch->locationInWindow(), m_tapStart) > kTapMovement)
            return failGesture();
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    // The lift position counts as a move and may fail the gesture, hence the state check.
    touchesMoved(touches, event);
    if (state() != GestureState::Possible)
        return;
    m_touchesDown -= static_cast<int>(touches.size());
    if (m_touchesDown > 0)
        return;
    // The peak is compared because the current count is back to 0 by now.
    if (m_maxTouchesThisTap != numberOfTouchesRequired)
        return failGesture();
    ++m_tapsDone;
    if (m_tapsDone >= numberOfTapsRequired) {
        setState(GestureState::Ended);
        return;
    }
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = RunLoop::main().postAfter(kNextTapInterval, [weak] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock())) {
            // The timer has fired, so its id is dropped before failing and nothing tries to cancel
            // it.
            self->m_timer = 0;
            self->failGesture();
        }
    });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    failGesture();
}

void TapGestureRecognizer::reset()
{
    cancelTimer();
    m_tapsDone = 0;
    m_touchesDown = 0;
    m_maxTouchesThisTap = 0;
}

} // namespace tov
