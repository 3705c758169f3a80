/*
 * Reports the first finger down and the end of the gesture through two callbacks, and fails itself
 * when the delay runs out or the last finger goes. m_down pairs the callbacks: touchesBegan sets
 * it once, and reset calls onUp only if it was set.
 */
#include "platform/ui/ScrollViewTouchGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

namespace tov {

std::shared_ptr<ScrollViewTouchGestureRecognizer> ScrollViewTouchGestureRecognizer::create(Callback onDown, Callback onUp)
{
    std::shared_ptr<ScrollViewTouchGestureRecognizer> r(new ScrollViewTouchGestureRecognizer());
    r->m_onDown = std::move(onDown);
    r->m_onUp = std::move(onUp);
    r->cancelsTouchesInView = false;
    return r;
}

ScrollViewTouchGestureRecognizer::~ScrollViewTouchGestureRecognizer()
{
    cancelTimer();
}

void ScrollViewTouchGestureRecognizer::cancelTimer()
{
    if (m_timer) {
        RunLoop::main().cancelTimer(m_timer);
        m_timer = 0;
    }
}

void ScrollViewTouchGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    if (!m_down) {
        m_down = true;
        if (m_onDown)
            m_onDown(*this);
    }
    if (delaysTouchesBegan && !m_timer && state() == GestureState::Possible) {
        // The timer holds only a weak pointer, so a pending delay does not keep the recogniser
        // alive.
        std::weak_ptr<GestureRecognizer> weak = weak_from_this();
        m_timer = RunLoop::main().postAfter(kContentTouchDelay, [weak] {
            if (auto self = std::static_pointer_cast<ScrollViewTouchGestureRecognizer>(weak.lock())) {
                self->m_timer = 0;
                self->failGesture();
            }
        });
    }
}

void ScrollViewTouchGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    // Fails only when this event takes the last fingers: with two down and one lifting, 2 <= 1 is
    // false and the gesture goes on.
    if (numberOfTouches() <= touches.size())
        failGesture();
}

void ScrollViewTouchGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event&)
{
    if (numberOfTouches() <= touches.size())
        failGesture();
}

void ScrollViewTouchGestureRecognizer::reset()
{
    cancelTimer();
    if (m_down) {
        m_down = false;
        if (m_onUp)
            m_onUp(*this);
    }
}

} // namespace tov
