#pragma once

// Recognises a drag: it begins once the fingers' centre has moved 10 points, then
// reports the translation from where the fingers went down and the velocity (over
// the last 0.1 s), both in any view's coordinates, until the fingers lift (ended) or
// are cancelled. Main thread only.

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace tov {

class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create(Action action = {});

    int minimumNumberOfTouches { 1 };
    int maximumNumberOfTouches { 10 };

    // In the view's coordinates (null: the window's).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second in the view's coordinates.
    Point velocityInView(const View* view) const;

protected:
    PanGestureRecognizer() = default;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point windowPointInView(Point windowPoint, const View* view) const;
    void sample(double time);
    void followCentroidJump(Point from, Point to, double time);

    Point m_startInWindow;
    // The fingers' centre after the last event, in window coordinates.
    Point m_lastCentroid;
    bool m_started { false };
    struct Sample {
        double time;
        Point location;
    };
    std::deque<Sample> m_samples;
};

} // namespace tov
