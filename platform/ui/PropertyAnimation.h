#pragma once

// One animation of one layer property from a value to a value over a time span of
// the main run loop's clock. Its value at any moment is the presentation value of
// that property; once the clock passes the end, the layer drops it and the model
// value shows again. Main thread only; owned by the layer it is added to.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TimingCurve.h"

#include <functional>
#include <memory>
#include <variant>

namespace tov {

enum class AnimatableProperty {
    Position,
    Bounds,
    Transform,
    Opacity,
    BackgroundColor,
    CornerRadius,
    BorderWidth,
    ShadowOpacity,
    StrokeStart,
    StrokeEnd,
};

using AnimatableValue = std::variant<double, Point, Rect, AffineTransform, Color>;

// Component-wise interpolation; progress may leave 0..1 (springs overshoot).
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double progress);

class PropertyAnimation {
public:
    static std::shared_ptr<PropertyAnimation> create(AnimatableProperty property, AnimatableValue from,
        AnimatableValue to, double beginTime, double duration, TimingCurve curve);

    AnimatableProperty property() const { return m_property; }
    const AnimatableValue& fromValue() const { return m_from; }
    const AnimatableValue& toValue() const { return m_to; }
    double beginTime() const { return m_beginTime; }
    double duration() const { return m_duration; }
    double endTime() const { return m_beginTime + m_duration; }

    // The value at the given clock time; before the begin time it holds the start
    // value (a delayed animation shows where it starts from).
    AnimatableValue valueAt(double time) const;

    // Called once when the animation ends or is removed (finished = ran to its end).
    std::function<void(bool finished)> onStop;

private:
    PropertyAnimation(AnimatableProperty property, AnimatableValue from, AnimatableValue to, double beginTime,
        double duration, TimingCurve curve);

    AnimatableProperty m_property;
    AnimatableValue m_from;
    AnimatableValue m_to;
    double m_beginTime;
    double m_duration;
    TimingCurve m_curve;
};

} // namespace tov
