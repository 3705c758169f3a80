/*
 * Turns the distance between the first two tracked touches into a scale. The second finger's
 * landing stores a baseline distance and time; moves divide the current distance by that baseline,
 * and the gesture stays possible until the change is large enough. Lifting or cancelling closes
 * it, and reset clears the baseline, which makes moves count for nothing until two fingers land
 * again.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include "platform/ui/Event.h"

#include <cmath>

namespace tov {

namespace {

// How much the distance between the fingers changes before a pinch begins.
constexpr double kPinchHysteresis = 5;

}

std::shared_ptr<PinchGestureRecognizer> PinchGestureRecognizer::create(Action action)
{
    std::shared_ptr<PinchGestureRecognizer> r(new PinchGestureRecognizer());
    if (action)
        r->addAction(std::move(action));
    return r;
}

double PinchGestureRecognizer::currentDistance() const
{
    const TouchSet& touches = trackedTouches();
    if (touches.size() < 2)
        return 0;
    const Point a = touches[0]->locationInWindow(), b = touches[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Moves the baseline rather than the fingers: at 200 points, setScale(1) makes 200 the baseline,
// so 300 points then reads 1.5. Without two touches the baseline stays as it was.
void PinchGestureRecognizer::setScale(double scale)
{
    const double d = currentDistance();
    if (d > 0 && scale > 0)
        m_initialDistance = d / scale;
    m_scale = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    if (numberOfTouches() == 2 && state() == GestureState::Possible) {
        m_initialDistance = currentDistance();
        m_lastTime = event.timestamp();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    const double d = currentDistance();
    if (d <= 0 || m_initialDistance <= 0)
        return;
    const double next = d / m_initialDistance;
    const double dt = event.timestamp() - m_lastTime;
    if (state() == GestureState::Possible) {
        // Measured in points, not in scale: from 100 points, 104 still waits and 105 begins with a
        // scale of 1.05.
        if (std::abs(d - m_initialDistance) < kPinchHysteresis)
            return;
        // The waiting moves left m_lastTime alone, so this first velocity averages over the time
        // since touch-down.
        m_velocity = dt > 0 ? (next - m_scale) / dt : 0;
        m_scale = next;
        m_lastTime = event.timestamp();
        setState(GestureState::Began);
        return;
    }
    if (state() != GestureState::Began && state() != GestureState::Changed)
        return;
    // Events with equal timestamps keep the previous velocity instead of dividing by zero.
    if (dt > 0)
        m_velocity = (next - m_scale) / dt;
    m_scale = next;
    m_lastTime = event.timestamp();
    setState(GestureState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    // The count still includes the touches now lifting.
    const size_t remaining = numberOfTouches() - touches.size();
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        if (remaining < 2)
            setState(GestureState::Ended);
    } else if (state() == GestureState::Possible && remaining == 0) {
        failGesture();
    }
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        failGesture();
}

void PinchGestureRecognizer::reset()
{
    m_initialDistance = 0;
    m_scale = 1;
    m_velocity = 0;
}

} // namespace tov
