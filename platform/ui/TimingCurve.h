#pragma once

// How an animation's progress follows time: linear, the platform's ease-in,
// ease-out and ease-in-out cubic curves, or a damped spring (damping ratio and
// initial velocity) that settles on its target by the end of the duration.
// Plain value.

namespace tov {

class TimingCurve {
public:
    enum class Kind { Linear,
        EaseIn,
        EaseOut,
        EaseInOut,
        Spring };

    static TimingCurve linear() { return TimingCurve(Kind::Linear); }
    static TimingCurve easeIn() { return TimingCurve(Kind::EaseIn); }
    static TimingCurve easeOut() { return TimingCurve(Kind::EaseOut); }
    static TimingCurve easeInOut() { return TimingCurve(Kind::EaseInOut); }
    // dampingRatio in (0, 1]: 1 settles without overshoot, smaller values oscillate.
    // initialVelocity: the whole distance per second is 1, as the platform counts it.
    static TimingCurve spring(double dampingRatio, double initialVelocity);

    Kind kind() const { return m_kind; }
    // Progress (0 at the start, 1 at the end; a spring may overshoot) after elapsed
    // seconds of an animation lasting duration seconds. Exactly 1 at the end.
    double progress(double elapsed, double duration) const;

private:
    explicit TimingCurve(Kind kind)
        : m_kind(kind)
    {
    }
    double springProgress(double elapsed, double duration) const;

    Kind m_kind;
    double m_damping { 1 };
    double m_velocity { 0 };
};

} // namespace tov
