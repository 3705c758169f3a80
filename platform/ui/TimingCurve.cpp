#include "platform/ui/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// Solves a cubic Bezier timing function from (0,0) to (1,1) with control points
// (x1,y1) and (x2,y2): finds the parameter whose x is the time, returns its y.
double cubicBezier(double x1, double y1, double x2, double y2, double time)
{
    auto sample = [](double a1, double a2, double t) {
        const double mt = 1 - t;
        return 3 * mt * mt * t * a1 + 3 * mt * t * t * a2 + t * t * t;
    };
    double lo = 0, hi = 1, t = time;
    // Bisection is enough: 40 halvings give far better than pixel accuracy.
    for (int i = 0; i < 40; ++i) {
        const double x = sample(x1, x2, t);
        if (std::abs(x - time) < 1e-9)
            break;
        if (x < time)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return sample(y1, y2, t);
}

}

TimingCurve TimingCurve::spring(double dampingRatio, double initialVelocity)
{
    TimingCurve curve(Kind::Spring);
    // A ratio of 0 would never settle; above 1 behaves as critically damped.
    curve.m_damping = std::clamp(dampingRatio, 0.01, 1.0);
    curve.m_velocity = initialVelocity;
    return curve;
}

double TimingCurve::progress(double elapsed, double duration) const
{
    if (duration <= 0 || elapsed >= duration)
        return 1;
    if (elapsed <= 0)
        return 0;
    const double t = elapsed / duration;
    switch (m_kind) {
    case Kind::Linear:
        return t;
    case Kind::EaseIn:
        return cubicBezier(0.42, 0, 1, 1, t);
    case Kind::EaseOut:
        return cubicBezier(0, 0, 0.58, 1, t);
    case Kind::EaseInOut:
        return cubicBezier(0.42, 0, 0.58, 1, t);
    case Kind::Spring:
        return springProgress(elapsed, duration);
    }
    return t;
}

double TimingCurve::springProgress(double elapsed, double duration) const
{
    // A damped oscillator whose stiffness is chosen so that its envelope falls to
    // 1/1000 of the distance by the end of the duration: the animation then ends
    // on its target without a visible jump.
    const double zeta = m_damping;
    const double omega = std::log(1000.0) / (zeta * duration);
    const double v0 = m_velocity;
    // y is the remaining offset from the target, starting at -1 (the whole distance).
    double y;
    if (zeta >= 1.0) {
        const double c2 = v0 - omega;
        y = (-1 + c2 * elapsed) * std::exp(-omega * elapsed);
    } else {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double c2 = (v0 - zeta * omega) / wd;
        y = std::exp(-zeta * omega * elapsed) * (-std::cos(wd * elapsed) + c2 * std::sin(wd * elapsed));
    }
    return 1 + y;
}

} // namespace tov
