/*
 * Routes each touch event first to gesture recognisers and then to views, and settles which
 * recognisers may win. A new touch is hit-tested once, and the recognisers from the hit view up to
 * the root join the engaged list, which lasts until the gesture is over. State changes come back
 * through recognizerChangedState, often in the middle of sendEvent, so loops that call out run
 * over copies of the lists. The depth counter puts off flushing and resetting until the event has
 * been handed out; changes outside an event do that work at once.
 */
#include "platform/ui/GestureArbiter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tov {

namespace {

bool inProgress(GestureState s) { return s == GestureState::Began || s == GestureState::Changed; }

// True just for the step out of possible, so a continuous gesture beats its rivals once, at began,
// and not again at changed or ended.
bool recognized(GestureState previous, GestureState now)
{
    return previous == GestureState::Possible && (now == GestureState::Began || now == GestureState::Ended);
}

}

// One delegate's consent is enough; each is asked with its own recogniser as the first argument.
bool GestureArbiter::simultaneous(GestureRecognizer& a, GestureRecognizer& b)
{
    auto da = a.delegate();
    auto db = b.delegate();
    return (da && da->gestureRecognizerShouldRecognizeSimultaneously(a, b))
        || (db && db->gestureRecognizerShouldRecognizeSimultaneously(b, a));
}

// Walking up from the hit view puts deeper recognisers earlier in m_engaged, and sendEvent
// delivers in that order.
void GestureArbiter::engageRecognizersFor(const std::shared_ptr<Touch>& touch)
{
    for (View* v = touch->view().get(); v; v = v->superview().get()) {
        for (const auto& r : v->gestureRecognizers()) {
            // A recogniser already under way, finished or waiting on others does not pick up new
            // touches, so a late finger cannot join it.
            if (!r->isEnabled() || r->state() != GestureState::Possible || r->hasPendingState())
                continue;
            if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch))
                continue;
            touch->m_recognizers.push_back(r);
            // A second finger may meet a recogniser that is engaged and still possible: the touch
            // records it again, but the list holds it once.
            if (std::find(m_engaged.begin(), m_engaged.end(), r) == m_engaged.end())
                m_engaged.push_back(r);
        }
    }
}

void GestureArbiter::sendEvent(const Event& event)
{
    // While this is above zero, recognizerChangedState leaves held touches and the reset to this
    // method.
    ++m_depth;
    // Kept so that an event sent from within a handler can put the outer one back when it is done.
    const Event* outer = m_currentEvent;
    m_currentEvent = &event;
    for (const auto& touch : event.allTouches()) {
        // Later phases stay with the view the touch began in, wherever the finger goes.
        if (touch->phase() != TouchPhase::Began)
            continue;
        touch->m_window = m_window.weak_from_this();
        const Point p = touch->locationInWindow();
        std::shared_ptr<View> hit = m_window.hitTest(m_window.layer()->convertFromSuperlayer(p), &event);
        touch->m_view = hit;
        // Added even when no view was hit, so such a finger still holds off the reset until it
        // lifts.
        m_activeTouches.push_back(touch);
        if (hit)
            engageRecognizersFor(touch);
    }

    // Recognisers first, deepest view first, phase by phase.
    const TouchPhase phases[] = { TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled };
    // A copy, since a handler may take a recogniser off its view and so shrink m_engaged through
    // forget().
    for (const auto& recognizer : std::vector<std::shared_ptr<GestureRecognizer>>(m_engaged)) {
        for (TouchPhase phase : phases) {
            // Read again before each phase, because delivering the one before may have finished
            // the recogniser, failed it or left it waiting.
            const GestureState s = recognizer->state();
            if ((s != GestureState::Possible && !inProgress(s)) || recognizer->hasPendingState())
                break;
            TouchSet touches;
            for (const auto& touch : event.allTouches()) {
                if (touch->phase() != phase)
                    continue;
                const bool watched = std::any_of(touch->m_recognizers.begin(), touch->m_recognizers.end(),
                    [&](auto& w) { return w.lock() == recognizer; });
                if (watched)
                    touches.push_back(touch);
            }
            if (!touches.empty())
                recognizer->deliver(phase, touches, event);
        }
    }

    // Then the views, for touches no recogniser took over.
    flushDelayedTouches();
    // Touches of one phase on the same view go in one call: two fingers moving on it give a single
    // touchesMoved with both.
    for (TouchPhase phase : phases) {
        std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
        for (const auto& touch : event.allTouches()) {
            auto view = touch->view();
            if (touch->phase() != phase || touch->m_cancelledForView || !view)
                continue;
            // Runs after the recognisers saw the touch, so one that failed at once no longer holds
            // it back.
            if (phase == TouchPhase::Began && shouldDelay(*touch)) {
                m_delayedTouches.push_back(touch);
                continue;
            }
            // Moves and cancels of a held touch are not passed on, as its view has not had
            // touchesBegan.
            if (isDelayed(*touch)) {
                if (phase != TouchPhase::Ended)
                    continue;
                // The finger lifted while its touchesBegan was held: the view gets both now.
                m_delayedTouches.erase(std::find(m_delayedTouches.begin(), m_delayedTouches.end(), touch));
                // Sent straight away, ahead of the grouped touchesEnded below, so the view gets
                // the two in order.
                deliverToView(TouchPhase::Began, view, { touch }, event);
            }
            auto it = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == view; });
            if (it == byView.end())
                byView.push_back({ view, { touch } });
            else
                it->second.push_back(touch);
        }
        for (auto& [view, touches] : byView)
            deliverToView(phase, view, touches, event);
    }

    const auto finished = [](auto& t) { return t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled; };
    m_activeTouches.erase(std::remove_if(m_activeTouches.begin(), m_activeTouches.end(), finished), m_activeTouches.end());
    m_delayedTouches.erase(std::remove_if(m_delayedTouches.begin(), m_delayedTouches.end(), finished), m_delayedTouches.end());
    m_currentEvent = outer;
    --m_depth;
    resetIfFinished();
}

// Engaged recognisers that are possible, failed or already ended do not block; one in began or
// changed does, unless a delegate lets both run.
bool GestureArbiter::mayRecognize(const GestureRecognizer& recognizer) const
{
    for (const auto& other : m_engaged) {
        if (other.get() == &recognizer || !inProgress(other->state()))
            continue;
        if (!simultaneous(const_cast<GestureRecognizer&>(recognizer), *other))
            return false;
    }
    return true;
}

void GestureArbiter::recognizerChangedState(GestureRecognizer& recognizer, GestureState previous)
{
    const GestureState now = recognizer.state();
    if (recognized(previous, now)) {
        // Failing a recogniser calls back into this method, which may change the list and other
        // states; hence the copy and the state test on each turn.
        for (const auto& other : std::vector<std::shared_ptr<GestureRecognizer>>(m_engaged)) {
            if (other.get() == &recognizer || other->state() != GestureState::Possible)
                continue;
            if (simultaneous(recognizer, *other) || !recognizer.canPrevent(*other))
                continue;
            // A recogniser waiting for this one to fail learns in resolveWaiting.
            const auto& needs = other->failureRequirements();
            const bool waitsForIt = std::any_of(needs.begin(), needs.end(), [&](auto& w) { return w.lock().get() == &recognizer; });
            if (!waitsForIt)
                other->failGesture();
        }
        if (recognizer.cancelsTouchesInView)
            cancelTouchesOf(recognizer);
    }
    // Run after every change, not just successes, because a failure is what lets a waiting
    // recogniser go ahead.
    resolveWaiting();
    // Outside an event no sendEvent will follow up, so held touches and the reset are handled
    // here.
    if (m_depth == 0) {
        flushDelayedTouches();
        resetIfFinished();
    }
}

// Relies on the recogniser still tracking its touches: deliver() drops lifted ones only after the
// touch handler returns, so a gesture recognised on touchesEnded still finds them.
void GestureArbiter::cancelTouchesOf(GestureRecognizer& recognizer)
{
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (const auto& touch : m_activeTouches) {
        if (touch->m_cancelledForView || !recognizer.isTracking(touch.get()) || !recognizer.shouldCancelTouchInView(*touch))
            continue;
        // Set before the view is called, so sendEvent passes over the touch from now on and a
        // nested call does not cancel it twice.
        touch->m_cancelledForView = true;
        if (isDelayed(*touch)) {
            // Its view never heard of it, so it hears nothing.
            m_delayedTouches.erase(std::find(m_delayedTouches.begin(), m_delayedTouches.end(), touch));
            continue;
        }
        if (auto view = touch->view())
            byView.push_back({ view, { touch } });
    }
    if (byView.empty())
        return;
    // Without an event in hand, one is made from the current time and the touches still active.
    const Event cancelEvent = m_currentEvent ? *m_currentEvent : Event(RunLoop::main().now(), m_activeTouches);
    for (auto& [view, touches] : byView)
        view->touchesCancelled(touches, cancelEvent);
}

void GestureArbiter::deliverToView(TouchPhase phase, const std::shared_ptr<View>& view, const TouchSet& touches,
    const Event& event)
{
    switch (phase) {
    case TouchPhase::Began:
        view->touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
        view->touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        view->touchesEnded(touches, event);
        break;
    default:
        view->touchesCancelled(touches, event);
        break;
    }
}

// A recogniser whose success is pending is still possible, so it goes on holding touches until it
// is resolved.
bool GestureArbiter::shouldDelay(const Touch& touch) const
{
    return std::any_of(touch.m_recognizers.begin(), touch.m_recognizers.end(), [](auto& weak) {
        auto r = weak.lock();
        return r && r->delaysTouchesBegan && r->isEnabled() && r->state() == GestureState::Possible;
    });
}

bool GestureArbiter::isDelayed(const Touch& touch) const
{
    return std::any_of(m_delayedTouches.begin(), m_delayedTouches.end(), [&](auto& t) { return t.get() == &touch; });
}

void GestureArbiter::flushDelayedTouches()
{
    for (const auto& touch : std::vector<std::shared_ptr<Touch>>(m_delayedTouches)) {
        // The first test is needed because a view called earlier in this loop may have caused the
        // touch to be released already.
        if (!isDelayed(*touch) || shouldDelay(*touch))
            continue;
        // Taken off the list before the view is called, so a nested flush cannot deliver
        // touchesBegan a second time.
        m_delayedTouches.erase(std::find(m_delayedTouches.begin(), m_delayedTouches.end(), touch));
        auto view = touch->view();
        if (touch->m_cancelledForView || !view || touch->phase() == TouchPhase::Cancelled)
            continue;
        const Event event = m_currentEvent ? *m_currentEvent : Event(RunLoop::main().now(), m_activeTouches);
        deliverToView(TouchPhase::Began, view, { touch }, event);
    }
}

void GestureArbiter::resolveWaiting()
{
    for (const auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(m_engaged)) {
        if (r->hasPendingState())
            r->resolvePending();
    }
}

void GestureArbiter::resetIfFinished()
{
    // Waits for every finger, including those that hit no view.
    if (!m_activeTouches.empty() || m_engaged.empty())
        return;
    // Keeps the failures below from re-entering this method through recognizerChangedState.
    ++m_depth;
    // With every finger up, a recogniser still possible can no longer succeed,
    // unless it waits for more taps or for another recogniser.
    for (const auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(m_engaged)) {
        if (r->state() == GestureState::Possible && !r->hasPendingState() && !r->isAwaitingMoreTouches())
            r->failGesture();
    }
    resolveWaiting();
    --m_depth;
    // One recogniser still possible keeps the whole set engaged. After a first tap, a single tap
    // may have ended while a double tap awaits more: the single tap stays ended and ignores the
    // second touch, and both are reset once the double tap finishes.
    for (const auto& r : m_engaged) {
        if (r->state() == GestureState::Possible)
            return;
    }
    // Emptied before the resets, so code called from reset() does not find the old gesture's
    // recognisers still engaged.
    const auto finished = std::move(m_engaged);
    m_engaged.clear();
    for (const auto& r : finished)
        r->resetForNextGesture();
}

// Drops just the engaged entry; setView, which calls this, clears the recogniser's own state.
void GestureArbiter::forget(const GestureRecognizer& recognizer)
{
    m_engaged.erase(std::remove_if(m_engaged.begin(), m_engaged.end(), [&](auto& r) { return r.get() == &recognizer; }),
        m_engaged.end());
}

} // namespace tov
