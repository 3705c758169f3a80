#pragma once

// The base of the tap, long-press, pan and pinch recognisers: watches the touches
// that hit its view (or a subview), moves through the states possible → began →
// changed → ended (continuous gestures) or possible → ended (discrete gestures), or
// to failed or cancelled, and calls its actions on each began, changed, ended and
// cancelled. It can wait for others to fail first, and recognises alone unless a
// delegate allows simultaneous recognition.
// Main thread only. Its view holds it; it points back to the view without owning it
// (the view clears the link). Targets and the delegate are held weakly. Actions may
// add or remove actions and recognisers while called; changes apply from the next
// state change.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

class Event;
class GestureRecognizer;
class View;

enum class GestureState { Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed };

// Every method is optional; the defaults allow everything and nothing simultaneous.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    GestureState state() const { return m_state; }
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    // Disabling a recogniser in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    // When it recognises, the touches' view gets touchesCancelled and no more phases.
    bool cancelsTouchesInView { true };
    // While it may still recognise, the touches' views do not get touchesBegan; they
    // get it late when it fails, and never when it recognises and cancels touches.
    bool delaysTouchesBegan { false };
    // Asked for each touch when it recognises (with cancelsTouchesInView): whether
    // that touch's view is cancelled. A scroll view keeps its own touches.
    virtual bool shouldCancelTouchInView(const Touch&) const { return true; }

    uint64_t addAction(Action action);
    // Calls target->method while the target lives.
    template <typename T>
    uint64_t addTarget(const std::shared_ptr<T>& target, void (T::*method)(GestureRecognizer&))
    {
        std::weak_ptr<T> weak = target;
        return addAction([weak, method](GestureRecognizer& r) {
            if (auto t = weak.lock())
                ((*t).*method)(r);
        });
    }
    void removeAction(uint64_t id);

    // This recogniser ends only after the other has failed (and fails if it succeeds).
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }

    // The centroid of the touches it tracks (the last ones after they lifted).
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return m_touches.size(); }

    // For the window's arbitration: hands touches of one phase to the recogniser.
    void deliver(TouchPhase phase, const TouchSet& touches, const Event& event);
    // Whether this recogniser's success makes the other fail (a tap does not stop a
    // tap that needs more taps, so a double tap can follow a single one).
    virtual bool canPrevent(const GestureRecognizer& other) const;
    // True while a discrete gesture waits for more touches (a double tap's second tap).
    virtual bool isAwaitingMoreTouches() const { return false; }
    bool hasPendingState() const { return m_pending.has_value(); }
    const std::vector<std::weak_ptr<GestureRecognizer>>& failureRequirements() const { return m_requiredToFail; }
    // Applies a state that was waiting for other recognisers, or fails it.
    void resolvePending();
    void resetForNextGesture();
    // Makes a possible recogniser fail (the arbiter's verdict).
    void failGesture();
    void setView(View* view);
    bool isTracking(const Touch* touch) const;

protected:
    GestureRecognizer() = default;
    // Subclasses call this to move on; began and ended first wait for the recognisers
    // this one requires to fail, and ask the delegate.
    void setState(GestureState state);
    virtual void reset() { }
    virtual void touchesBegan(const TouchSet&, const Event&) { }
    virtual void touchesMoved(const TouchSet&, const Event&) { }
    virtual void touchesEnded(const TouchSet&, const Event&) { }
    virtual void touchesCancelled(const TouchSet&, const Event&) { }
    const TouchSet& trackedTouches() const { return m_touches; }

private:
    void applyState(GestureState state);
    void fireActions();

    GestureState m_state { GestureState::Possible };
    std::optional<GestureState> m_pending;
    View* m_view { nullptr };
    bool m_enabled { true };
    struct Entry {
        uint64_t id;
        std::shared_ptr<Action> action;
    };
    std::vector<Entry> m_actions;
    uint64_t m_nextActionId { 1 };
    std::vector<std::weak_ptr<GestureRecognizer>> m_requiredToFail;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    TouchSet m_touches;
    Point m_lastCentroid;
};

} // namespace tov
