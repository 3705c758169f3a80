/*
 * Drives a gesture from a main run loop timer that starts once enough fingers are down. The timer
 * moves it from Possible to Began; until then too much movement or a lift makes it fail, and
 * afterwards touches report changes and the end.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace tov {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create(Action action)
{
    std::shared_ptr<LongPressGestureRecognizer> r(new LongPressGestureRecognizer());
    if (action)
        r->addAction(std::move(action));
    return r;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer()
{
    // A handle of 0 means that no timer is pending, so cancelling twice does nothing.
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
    m_timer = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    if (state() != GestureState::Possible)
        return;
    if (static_cast<int>(numberOfTouches()) > numberOfTouchesRequired)
        return failGesture();
    if (static_cast<int>(numberOfTouches()) < numberOfTouchesRequired)
        return;
    m_start = locationInView(nullptr);
    cancelTimer();
    // The weak pointer keeps a pending timer from holding the recogniser alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = RunLoop::main().postAfter(minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self)
            return;
        // The timer has fired, so its handle is cleared before a state change can lead to
        // cancelTimer.
        self->m_timer = 0;
        if (self->state() == GestureState::Possible)
            self->setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    if (state() == GestureState::Possible) {
        const Point p = locationInView(nullptr);
        // Measured from where the press started, not from the last move. An offset of 6 and 8 is
        // exactly 10 and still passes the default limit. Once the gesture has begun there is no
        // limit.
        if (std::hypot(p.x - m_start.x, p.y - m_start.y) > allowableMovement) {
            cancelTimer();
            failGesture();
        }
        return;
    }
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // The first finger to lift settles the gesture, even if others stay down.
    cancelTimer();
    if (state() == GestureState::Possible)
        failGesture();
    else if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    cancelTimer();
    if (state() == GestureState::Possible)
        failGesture();
    else if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
}

void LongPressGestureRecognizer::reset()
{
    cancelTimer();
}

} // namespace tov
