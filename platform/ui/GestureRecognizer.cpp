/*
 * Keeps a recogniser's state, its tracked touches and its actions, and takes each state change
 * through a gate. Touches come in through deliver(), whose subclass hooks call setState. Leaving
 * possible for began or ended needs the consent of the view and the delegate, then waits in
 * m_pending until the required recognisers have failed. applyState then stores the state, runs the
 * actions and tells the window's arbiter, which may fail others or resolve those that wait.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/GestureArbiter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tov {

namespace {

// Null when the recogniser has no view or its view is in no window; state changes then go ahead
// without arbitration.
GestureArbiter* arbiterOf(View* view)
{
    Window* window = view ? view->window() : nullptr;
    return window ? &window->gestureArbiter() : nullptr;
}

// Changed counts too, as a required recogniser may be well into a continuous gesture when it is
// looked at.
bool succeeded(GestureState s)
{
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}

}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Stored before the state changes, so actions and the arbiter already see the recogniser as
    // disabled. An idle one, with no touches and nothing pending, stays possible.
    m_enabled = enabled;
    if (enabled)
        return;
    if (m_state == GestureState::Began || m_state == GestureState::Changed)
        applyState(GestureState::Cancelled);
    else if (m_state == GestureState::Possible && (!m_touches.empty() || m_pending))
        applyState(GestureState::Failed);
}

uint64_t GestureRecognizer::addAction(Action action)
{
    const uint64_t id = m_nextActionId++;
    // Shared ownership keeps an action alive while it runs, even if it removes itself.
    m_actions.push_back({ id, std::make_shared<Action>(std::move(action)) });
    return id;
}

void GestureRecognizer::removeAction(uint64_t id)
{
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [id](const Entry& e) { return e.id == id; }),
        m_actions.end());
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    m_requiredToFail.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const
{
    // The last centroid is in window coordinates; without a view or a window to convert through,
    // it is returned as it is.
    if (m_touches.empty()) {
        if (!view || !m_view || !m_view->window())
            return m_lastCentroid;
        return view->convertPointFromView(m_lastCentroid, m_view->window());
    }
    Point sum;
    for (const auto& touch : m_touches) {
        const Point p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    const double n = static_cast<double>(m_touches.size());
    // Touches at (10, 20) and (30, 40) give (20, 30).
    return { sum.x / n, sum.y / n };
}

bool GestureRecognizer::canPrevent(const GestureRecognizer&) const
{
    return true;
}

bool GestureRecognizer::isTracking(const Touch* touch) const
{
    return std::any_of(m_touches.begin(), m_touches.end(), [&](auto& t) { return t.get() == touch; });
}

void GestureRecognizer::deliver(TouchPhase phase, const TouchSet& touches, const Event& event)
{
    // A handler may drop the last outside reference to this recogniser; this one lasts until the
    // method returns.
    std::shared_ptr<GestureRecognizer> keep = shared_from_this();
    switch (phase) {
    case TouchPhase::Began:
        for (const auto& t : touches) {
            if (!isTracking(t.get()))
                m_touches.push_back(t);
        }
        touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        if (phase == TouchPhase::Ended)
            touchesEnded(touches, event);
        else
            touchesCancelled(touches, event);
        // Taken before the lifted touches are removed, so they count: fingers at 0 and 100 give 50
        // when the first lifts, and the second's own place when it lifts later. If the handler
        // emptied the list, the old centroid stays and nothing is divided by zero.
        if (!m_touches.empty()) {
            Point sum;
            for (const auto& t : m_touches) {
                sum.x += t->locationInWindow().x;
                sum.y += t->locationInWindow().y;
            }
            m_lastCentroid = { sum.x / static_cast<double>(m_touches.size()), sum.y / static_cast<double>(m_touches.size()) };
        }
        for (const auto& t : touches)
            m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), t), m_touches.end());
        break;
    }
    }
}

void GestureRecognizer::setState(GestureState state)
{
    // Other changes, such as began to changed or possible to failed, need no consent and apply at
    // once.
    const bool recognising = m_state == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended);
    if (!recognising) {
        applyState(state);
        return;
    }
    if (m_view && !m_view->gestureRecognizerShouldBegin(*this)) {
        applyState(GestureState::Failed);
        return;
    }
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
        applyState(GestureState::Failed);
        return;
    }
    // Stored even when there is nothing to wait for; resolvePending then applies it straight away.
    m_pending = state;
    resolvePending();
}

void GestureRecognizer::resolvePending()
{
    if (!m_pending || m_state != GestureState::Possible)
        return;
    bool allFailed = true;
    for (const auto& weak : m_requiredToFail) {
        auto other = weak.lock();
        // A required recogniser that no longer exists counts as failed, so it cannot block this
        // one for good.
        if (!other || other->state() == GestureState::Failed || other->state() == GestureState::Cancelled)
            continue;
        if (succeeded(other->state())) {
            m_pending.reset();
            applyState(GestureState::Failed);
            return;
        }
        // Still undecided: the state stays pending, and the arbiter tries again after the next
        // state change.
        allFailed = false;
    }
    if (!allFailed)
        return;
    const GestureState state = *m_pending;
    // Cleared before applyState, which leads back here through the arbiter's resolveWaiting.
    m_pending.reset();
    GestureArbiter* arbiter = arbiterOf(m_view);
    // Asked last, since another gesture may have begun while this one waited.
    if (arbiter && !arbiter->mayRecognize(*this)) {
        applyState(GestureState::Failed);
        return;
    }
    applyState(state);
}

// Actions run before the arbiter hears, so before rivals fail and views get touchesCancelled. The
// arbiter is looked up afterwards, because an action may have taken the recogniser off its view.
void GestureRecognizer::applyState(GestureState state)
{
    std::shared_ptr<GestureRecognizer> keep = shared_from_this();
    const GestureState previous = m_state;
    m_state = state;
    if (state != GestureState::Possible && state != GestureState::Failed)
        fireActions();
    if (GestureArbiter* arbiter = arbiterOf(m_view))
        arbiter->recognizerChangedState(*this, previous);
}

void GestureRecognizer::fireActions()
{
    // Goes through a copy: actions added during the round wait for the next one, while those
    // removed are skipped at once.
    const std::vector<Entry> round = m_actions;
    for (const Entry& e : round) {
        const bool stillThere = std::any_of(m_actions.begin(), m_actions.end(), [&](const Entry& c) { return c.id == e.id; });
        if (stillThere)
            (*e.action)(*this);
    }
}

void GestureRecognizer::failGesture()
{
    if (m_state != GestureState::Possible)
        return;
    m_pending.reset();
    applyState(GestureState::Failed);
}

void GestureRecognizer::resetForNextGesture()
{
    // Set directly, not through applyState, so a reset runs no actions and does not call the
    // arbiter.
    m_state = GestureState::Possible;
    m_pending.reset();
    m_touches.clear();
    reset();
}

void GestureRecognizer::setView(View* view)
{
    if (m_view == view)
        return;
    // Must come before m_view changes, as the old view leads to the arbiter that holds the engaged
    // entry.
    if (GestureArbiter* arbiter = arbiterOf(m_view))
        arbiter->forget(*this);
    m_view = view;
    resetForNextGesture();
}

} // namespace tov
