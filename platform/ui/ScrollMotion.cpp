/*
 * Runs the two axes of a scroll as separate small state machines, each idle, decaying or
 * springing. A motion's start picks each axis's mode, and the owner then steps both by the same
 * time until both are idle. Only mode, velocity and target are kept here; the offset is passed in
 * at each step and handed back, so the owner's value is the one that counts. The drag and paging
 * rules are static and touch none of that state.
 */
#include "platform/ui/ScrollMotion.h"

#include "platform/ui/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// A spring is at rest this close to its target, this slow.
constexpr double kSpringRestDistance = 0.5;
constexpr double kSpringRestVelocity = 10;

}

void ScrollMotion::beginAxis(Axis& m, double position, double v, double minimum, double maximum, std::optional<double> to)
{
    m.velocity = v;
    if (to) {
        // A given target is not checked against the limits, here or while springing, so one past
        // an edge is where the content comes to rest.
        m.mode = *to == position && v == 0 ? Axis::Mode::Idle : Axis::Mode::Spring;
        m.target = *to;
    } else if (position < minimum || position > maximum) {
        m.mode = Axis::Mode::Spring;
        m.target = std::clamp(position, minimum, maximum);
    } else {
        m.mode = std::abs(v) > kRestVelocity ? Axis::Mode::Decay : Axis::Mode::Idle;
    }
}

void ScrollMotion::begin(Point offset, Point velocity, const Limits& limits, std::optional<Point> target)
{
    beginAxis(m_x, offset.x, velocity.x, limits.minimum.x, limits.maximum.x, target ? std::optional<double>(target->x) : std::nullopt);
    beginAxis(m_y, offset.y, velocity.y, limits.minimum.y, limits.maximum.y, target ? std::optional<double>(target->y) : std::nullopt);
}

void ScrollMotion::stepAxis(Axis& m, double& position, double minimum, double maximum, double tau, bool bounces, double dt)
{
    switch (m.mode) {
    case Axis::Mode::Idle:
        return;
    case Axis::Mode::Decay:
        ScrollPhysics::decayStep(position, m.velocity, tau, dt);
        if (position < minimum || position > maximum) {
            if (bounces) {
                // The spring takes over the position past the edge and the velocity that is left,
                // so the content runs on a little and comes back without a jump.
                m.mode = Axis::Mode::Spring;
                m.target = std::clamp(position, minimum, maximum);
            } else {
                position = std::clamp(position, minimum, maximum);
                m = {};
            }
        } else if (std::abs(m.velocity) < kRestVelocity) {
            // What is left of the decay, at once: the content rests exactly where
            // restingOffset says.
            position = std::clamp(position + m.velocity * tau, minimum, maximum);
            m = {};
        }
        return;
    case Axis::Mode::Spring:
        ScrollPhysics::springStep(position, m.velocity, m.target, dt);
        // Both tests are needed: a spring released with speed can pass through its target, near it
        // but not at rest.
        if (std::abs(position - m.target) < kSpringRestDistance && std::abs(m.velocity) < kSpringRestVelocity) {
            position = m.target;
            m = {};
        }
        return;
    }
}

Point ScrollMotion::step(Point offset, const Limits& limits, double decelerationRate, bool bounces, double dt)
{
    const double tau = ScrollPhysics::timeConstant(decelerationRate);
    stepAxis(m_x, offset.x, limits.minimum.x, limits.maximum.x, tau, bounces, dt);
    stepAxis(m_y, offset.y, limits.minimum.y, limits.maximum.y, tau, bounces, dt);
    return offset;
}

bool ScrollMotion::isIdle() const
{
    return m_x.mode == Axis::Mode::Idle && m_y.mode == Axis::Mode::Idle;
}

void ScrollMotion::stop()
{
    m_x = {};
    m_y = {};
}

Point ScrollMotion::rubberBanded(Point wanted, const Limits& limits, Size viewSize, bool bounces)
{
    // Only the part past the edge is bent, so the offset does not jump as a drag crosses it.
    auto band = [&](double v, double minimum, double maximum, double dimension) {
        if (v < minimum)
            return bounces ? minimum + ScrollPhysics::rubberBand(v - minimum, dimension) : minimum;
        if (v > maximum)
            return bounces ? maximum + ScrollPhysics::rubberBand(v - maximum, dimension) : maximum;
        return v;
    };
    return { band(wanted.x, limits.minimum.x, limits.maximum.x, viewSize.width),
        band(wanted.y, limits.minimum.y, limits.maximum.y, viewSize.height) };
}

Point ScrollMotion::unbanded(Point offset, const Limits& limits, Size viewSize)
{
    auto unband = [&](double v, double minimum, double maximum, double dimension) {
        if (v < minimum)
            return minimum + ScrollPhysics::rubberBandInverse(v - minimum, dimension);
        if (v > maximum)
            return maximum + ScrollPhysics::rubberBandInverse(v - maximum, dimension);
        return v;
    };
    return { unband(offset.x, limits.minimum.x, limits.maximum.x, viewSize.width),
        unband(offset.y, limits.minimum.y, limits.maximum.y, viewSize.height) };
}

Point ScrollMotion::pageTarget(Point offset, Point velocity, Size page)
{
    auto pick = [](double position, double v, double size) {
        // A view without length has no pages, and dividing by it would fail.
        if (size <= 0)
            return position;
        // With 320-point pages, position 400 is page 1.25: a flick forward gives page 2 (640), a
        // flick back gives ceil(1.25) - 1 = 1 (320), and a slow release rounds to 1. Floor and
        // ceil also make a flick from exactly on a page move by one whole page.
        double index;
        if (v > kPagingFlickVelocity)
            index = std::floor(position / size) + 1;
        else if (v < -kPagingFlickVelocity)
            index = std::ceil(position / size) - 1;
        else
            index = std::round(position / size);
        return index * size;
    };
    return { pick(offset.x, velocity.x, page.width), pick(offset.y, velocity.y, page.height) };
}

} // namespace tov
