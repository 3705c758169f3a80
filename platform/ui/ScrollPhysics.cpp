/*
 * Closed-form arithmetic for scroll motion, without loops or memory. The two step functions change
 * position and velocity in place, so the results of one frame are the input of the next.
 */
#include "platform/ui/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The rubber band's stiffness: the platform's constant.
constexpr double kRubberBandCoefficient = 0.55;

}

double ScrollPhysics::timeConstant(double rate)
{
    // A rate of 1 would make the logarithm zero and the time infinite.
    rate = std::clamp(rate, 0.5, 0.99999);
    return 1.0 / (1000.0 * std::log(1.0 / rate));
}

double ScrollPhysics::restingOffset(double offset, double velocity, double rate)
{
    return offset + velocity * timeConstant(rate);
}

void ScrollPhysics::decayStep(double& position, double& velocity, double tau, double dt)
{
    const double keep = std::exp(-dt / tau);
    position += velocity * tau * (1 - keep);
    velocity *= keep;
}

double ScrollPhysics::rubberBand(double pull, double dimension)
{
    if (dimension <= 0)
        return 0;
    const double sign = pull < 0 ? -1 : 1;
    const double x = std::abs(pull);
    // A pull of 100 on a 600-point view gives about 50; the result stays below the dimension
    // however long the pull.
    return sign * (1 - 1 / (x * kRubberBandCoefficient / dimension + 1)) * dimension;
}

double ScrollPhysics::rubberBandInverse(double distance, double dimension)
{
    if (dimension <= 0)
        return 0;
    const double sign = distance < 0 ? -1 : 1;
    // At the full dimension the division below would be by zero, so the distance stops just short.
    const double d = std::min(std::abs(distance), dimension * 0.999);
    return sign * (dimension / kRubberBandCoefficient) * (1 / (1 - d / dimension) - 1);
}

void ScrollPhysics::springStep(double& position, double& velocity, double target, double dt)
{
    const double w = kSpringFrequency;
    const double x0 = position - target;
    // Chosen so that at time zero the speed, c - w x x0, equals the velocity passed in.
    const double c = velocity + w * x0;
    const double e = std::exp(-w * dt);
    position = target + (x0 + c * dt) * e;
    velocity = (c - w * (x0 + c * dt)) * e;
}

double ScrollPhysics::easeOut(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return 1 - (1 - u) * (1 - u) * (1 - u);
}

} // namespace tov
