#pragma once

// One finger on the screen, from touch-down to lift-off or cancellation: the same
// object for its whole life (stable identity), with its phase, location, previous
// location, time and tap count, the view it first hit and the recognisers that watch
// it. Made and updated by a window host or the test driver; main thread only.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tov {

class GestureRecognizer;
class View;
class Window;

class Touch;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

enum class TouchPhase { Began,
    Moved,
    Stationary,
    Ended,
    Cancelled };

class Touch {
public:
    static std::shared_ptr<Touch> create(Point locationInWindow, double timestamp, int tapCount = 1);

    uint64_t identifier() const { return m_identifier; }
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    // The view hit at touch-down (it keeps the touch even when the finger leaves it).
    std::shared_ptr<View> view() const { return m_view.lock(); }

    // In the view's bounds coordinates; a null view means window coordinates.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return m_location; }

    // For hosts: a new position and phase, before the window is sent the event.
    void update(Point locationInWindow, TouchPhase phase, double timestamp);

private:
    friend class GestureArbiter;
    Touch(Point location, double timestamp, int tapCount);

    uint64_t m_identifier;
    TouchPhase m_phase { TouchPhase::Began };
    Point m_location;
    Point m_previous;
    double m_timestamp;
    int m_tapCount;
    std::weak_ptr<View> m_view;
    std::weak_ptr<View> m_window;
    std::vector<std::weak_ptr<GestureRecognizer>> m_recognizers;
    // A recogniser took the touch over; its view was sent touchesCancelled.
    bool m_cancelledForView { false };
};

} // namespace tov
