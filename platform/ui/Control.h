#pragma once

// The base of every control (button, switch, slider, segmented control, text field):
// its state (enabled, selected, highlighted), target-actions registered for control
// events, and touch tracking that turns raw touches into touch-down, drag
// inside/outside, touch-up inside/outside and cancel events. Subclasses refine
// tracking through beginTracking/continueTracking/endTracking/cancelTracking.
// Main thread only. Targets are held weakly; plain actions are held by the control.
// Actions may add or remove actions (themselves included) and may drop the last
// reference to the control while called: an action removed during a send and not
// yet called is not called; one added during a send is called from the next send.

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tov {

class Control;

// Control events, as bits to combine.
enum ControlEvent : uint32_t {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventPrimaryActionTriggered = 1 << 13,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};
using ControlEvents = uint32_t;

// Control states, as bits; Normal is the absence of the others.
enum ControlState : uint32_t {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
    ControlStateFocused = 1 << 3,
};
using ControlStates = uint32_t;

enum class ControlContentHorizontalAlignment { Center,
    Left,
    Right,
    Fill };

enum class ControlContentVerticalAlignment { Center,
    Top,
    Bottom,
    Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    static std::shared_ptr<Control> create(const Rect& frame = {});
    std::string className() const override { return "Control"; }

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlStates state() const;

    ControlContentHorizontalAlignment contentHorizontalAlignment { ControlContentHorizontalAlignment::Center };
    ControlContentVerticalAlignment contentVerticalAlignment { ControlContentVerticalAlignment::Center };

    // Target-action. The returned id removes the action again.
    uint64_t addAction(Action action, ControlEvents events);
    template <typename T>
    uint64_t addTarget(const std::shared_ptr<T>& target, void (T::*method)(Control&), ControlEvents events)
    {
        std::weak_ptr<T> weak = target;
        return addAction(
            [weak, method](Control& sender) {
                if (auto t = weak.lock())
                    ((*t).*method)(sender);
            },
            events);
    }
    void removeAction(uint64_t id);
    // Removes the events from every action (an action left with no event goes away).
    void removeActionsForControlEvents(ControlEvents events);
    ControlEvents allControlEvents() const;
    // Calls, in adding order, every action registered for any of the events.
    void sendActionsForControlEvents(ControlEvents events);

    // Tracking: true while a finger that went down on the control is down.
    bool isTracking() const { return m_tracking; }
    // Whether the tracked finger is inside the control (with the tracking margin).
    bool isTouchInside() const { return m_touchInside; }

    // Touches. A disabled control passes its touches on to its superview, as a view
    // does; disabling it while tracking cancels the tracking.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // How far outside its bounds a tracked finger still counts as inside: the
    // platform's generous margin, so that a thumb drifting off a button still taps it.
    static constexpr double kTrackingMargin = 70;

protected:
    friend class View;
    Control() = default;

    // Subclass hooks. beginTracking returning false stops tracking for this touch
    // (the control still sends touch-down); continueTracking returning false ends it.
    virtual bool beginTracking(const Touch& touch, const Event& event);
    virtual bool continueTracking(const Touch& touch, const Event& event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool isInsideWithMargin(Point point) const;
    // Buttons also send primary-action-triggered with touch-up-inside.
    virtual bool touchUpInsideIsPrimaryAction() const { return false; }

private:
    struct Entry {
        uint64_t id;
        ControlEvents events;
        std::shared_ptr<Action> action;
    };
    std::vector<Entry> m_actions;
    uint64_t m_nextId { 1 };
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    bool m_touchInside { false };
    std::weak_ptr<Touch> m_trackedTouch;
};

} // namespace tov
