/*
 * Turns the touches of one finger into control events and calls the actions registered for them.
 * touchesBegan remembers the finger in m_trackedTouch, and the later touch methods ignore sets
 * without it; each updates the tracking state, calls the subclass hook and then goes through
 * sendActionsForControlEvents. Since actions can run arbitrary code, the touch methods hold a
 * strong reference to the control while they work. State setters report real changes through
 * stateDidChange.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Event.h"

#include <algorithm>

namespace tov {

std::shared_ptr<Control> Control::create(const Rect& frame)
{
    return make<Control>(frame);
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Forgetting the finger here means its later touches are ignored even if the control is
    // enabled again before it lifts. m_highlighted is written directly so that stateDidChange runs
    // once, below, for both changes. The hook gets a null event, which overrides must accept.
    if (!enabled && m_tracking) {
        m_tracking = false;
        m_trackedTouch.reset();
        m_highlighted = false;
        cancelTracking(nullptr);
    }
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

ControlStates Control::state() const
{
    ControlStates s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    if (isFirstResponder())
        s |= ControlStateFocused;
    return s;
}

uint64_t Control::addAction(Action action, ControlEvents events)
{
    const uint64_t id = m_nextId++;
    m_actions.push_back({ id, events, std::make_shared<Action>(std::move(action)) });
    return id;
}

void Control::removeAction(uint64_t id)
{
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [id](const Entry& e) { return e.id == id; }),
        m_actions.end());
}

void Control::removeActionsForControlEvents(ControlEvents events)
{
    // An action for touch-down and touch-up-inside that loses touch-down stays registered for
    // touch-up-inside; it is erased only when no bit is left.
    for (Entry& e : m_actions)
        e.events &= ~events;
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [](const Entry& e) { return e.events == 0; }),
        m_actions.end());
}

ControlEvents Control::allControlEvents() const
{
    ControlEvents all = 0;
    for (const Entry& e : m_actions)
        all |= e.events;
    return all;
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    if (m_actions.empty())
        return;
    // An action may drop the last reference to this control.
    std::shared_ptr<View> keep = weak_from_this().lock();
    // Iterating over a copy lets actions change m_actions freely. The entries share the function
    // object, so an action that removes itself is not destroyed while it runs.
    const std::vector<Entry> round = m_actions;
    for (const Entry& e : round) {
        if (!(e.events & events))
            continue;
        // Checked against the live list by id and by event, because an earlier action may have
        // removed this one or only taken these events from it.
        const bool stillThere = std::any_of(m_actions.begin(), m_actions.end(),
            [&](const Entry& current) { return current.id == e.id && (current.events & events); });
        if (stillThere)
            (*e.action)(*this);
    }
}

bool Control::isInsideWithMargin(Point point) const
{
    return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(point);
}

bool Control::beginTracking(const Touch&, const Event&)
{
    return true;
}

bool Control::continueTracking(const Touch&, const Event&)
{
    return true;
}

void Control::endTracking(const Touch*, const Event*)
{
}

void Control::cancelTracking(const Event*)
{
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    // While one finger is tracked, further ones are swallowed; only a disabled control passes
    // touches on.
    if (!m_enabled || m_tracking || touches.empty()) {
        if (!m_enabled)
            View::touchesBegan(touches, event);
        return;
    }
    std::shared_ptr<View> keep = shared_from_this();
    const auto& touch = touches.front();
    m_trackedTouch = touch;
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    const bool keepTracking = beginTracking(*touch, event);
    sendActionsForControlEvents(touch->tapCount() > 1 ? ControlEventTouchDown | ControlEventTouchDownRepeat
                                                      : ControlEventTouchDown);
    // Applied after the touch-down actions, which therefore still see isTracking() as true.
    // m_trackedTouch is kept, so drag and touch-up events are still sent for this finger.
    if (!keepTracking)
        m_tracking = false;
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    auto tracked = m_trackedTouch.lock();
    if (!m_enabled) {
        View::touchesMoved(touches, event);
        return;
    }
    // The touch is held weakly, so it may be gone; sets that hold only other fingers are ignored
    // too.
    if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end())
        return;
    std::shared_ptr<View> keep = shared_from_this();
    const bool wasInside = m_touchInside;
    m_touchInside = isInsideWithMargin(tracked->locationInView(this));
    setHighlighted(m_touchInside);
    if (m_tracking && !continueTracking(*tracked, event))
        m_tracking = false;
    ControlEvents events = m_touchInside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter and exit are added to the plain drag event. On a control 100 wide with a margin of 70,
    // a finger moving from x = 160 to x = 180 sends drag-outside together with drag-exit.
    if (m_touchInside != wasInside)
        events |= m_touchInside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto tracked = m_trackedTouch.lock();
    if (!m_enabled) {
        View::touchesEnded(touches, event);
        return;
    }
    if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end())
        return;
    std::shared_ptr<View> keep = shared_from_this();
    m_touchInside = isInsideWithMargin(tracked->locationInView(this));
    // Tracking is cleared before the hook and the actions run, so they see a control that is no
    // longer tracking.
    m_trackedTouch.reset();
    m_tracking = false;
    setHighlighted(false);
    endTracking(tracked.get(), &event);
    ControlEvents events = ControlEventTouchUpOutside;
    if (m_touchInside)
        events = ControlEventTouchUpInside | (touchUpInsideIsPrimaryAction() ? ControlEvents(ControlEventPrimaryActionTriggered) : ControlEvents(0));
    sendActionsForControlEvents(events);
    // Reset only after the sending, so that actions can still ask isTouchInside() where the finger
    // was lifted.
    m_touchInside = false;
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    auto tracked = m_trackedTouch.lock();
    if (!m_enabled) {
        View::touchesCancelled(touches, event);
        return;
    }
    if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end())
        return;
    std::shared_ptr<View> keep = shared_from_this();
    m_trackedTouch.reset();
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    // Unlike touchesEnded, m_touchInside is already false when this hook and the cancel actions
    // run.
    cancelTracking(&event);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace tov
