#pragma once

// Recognises two fingers moving apart or together: it begins once their distance has
// changed by 5 points, then reports the scale (the distance over the distance at
// touch-down, cumulative) and its velocity (scale per second) until a finger lifts.
// Main thread only.

#include "platform/ui/GestureRecognizer.h"

namespace tov {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PinchGestureRecognizer> create(Action action = {});

    double scale() const { return m_scale; }
    // Makes the current distance count as this scale from now on.
    void setScale(double scale);
    double velocity() const { return m_velocity; }

protected:
    PinchGestureRecognizer() = default;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double currentDistance() const;

    double m_initialDistance { 0 };
    double m_scale { 1 };
    double m_velocity { 0 };
    double m_lastTime { 0 };
};

} // namespace tov
