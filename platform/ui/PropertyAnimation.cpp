/*
 * Computes the value of a property animation at a given clock time. valueAt turns the time since
 * the start into a progress through the timing curve, and interpolate blends the two end values by
 * that progress, component by component. An animation keeps its own copies of both end values, and
 * nothing here changes them after construction.
 */
#include "platform/ui/PropertyAnimation.h"

namespace tov {

namespace {

// A t outside 0..1 extrapolates: from 0 to 10, a t of 1.2 gives 12.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

Point lerp(const Point& a, const Point& b, double t) { return { lerp(a.x, b.x, t), lerp(a.y, b.y, t) }; }

}

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t)
{
    // Values of different types cannot be blended, so the start value holds until t reaches 1 and
    // the end value follows. Past this check both variants hold the same type, which the std::get
    // calls below rely on.
    if (from.index() != to.index())
        return t < 1 ? from : to;
    if (auto* a = std::get_if<double>(&from))
        return lerp(*a, std::get<double>(to), t);
    if (auto* a = std::get_if<Point>(&from))
        return lerp(*a, std::get<Point>(to), t);
    if (auto* a = std::get_if<Rect>(&from)) {
        const Rect& b = std::get<Rect>(to);
        return Rect(lerp(a->origin, b.origin, t), Size { lerp(a->size.width, b.size.width, t), lerp(a->size.height, b.size.height, t) });
    }
    if (auto* a = std::get_if<AffineTransform>(&from)) {
        const AffineTransform& b = std::get<AffineTransform>(to);
        return AffineTransform { lerp(a->a, b.a, t), lerp(a->b, b.b, t), lerp(a->c, b.c, t), lerp(a->d, b.d, t),
            lerp(a->tx, b.tx, t), lerp(a->ty, b.ty, t) };
    }
    const Color& a = std::get<Color>(from);
    const Color& b = std::get<Color>(to);
    // A pattern has no components to blend, so it switches at t = 1 as well.
    if (a.isPattern() || b.isPattern())
        return t < 1 ? a : b;
    return Color(lerp(a.redComponent(), b.redComponent(), t), lerp(a.greenComponent(), b.greenComponent(), t),
        lerp(a.blueComponent(), b.blueComponent(), t), lerp(a.alphaComponent(), b.alphaComponent(), t));
}

std::shared_ptr<PropertyAnimation> PropertyAnimation::create(AnimatableProperty property, AnimatableValue from,
    AnimatableValue to, double beginTime, double duration, TimingCurve curve)
{
    return std::shared_ptr<PropertyAnimation>(
        new PropertyAnimation(property, std::move(from), std::move(to), beginTime, duration, curve));
}

PropertyAnimation::PropertyAnimation(AnimatableProperty property, AnimatableValue from, AnimatableValue to,
    double beginTime, double duration, TimingCurve curve)
    : m_property(property)
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_beginTime(beginTime)
    , m_duration(duration)
    , m_curve(curve)
{
}

AnimatableValue PropertyAnimation::valueAt(double time) const
{
    if (time <= m_beginTime)
        return m_from;
    return interpolate(m_from, m_to, m_curve.progress(time - m_beginTime, m_duration));
}

} // namespace tov
