#pragma once

// The motion rules shared by scroll views, as pure functions of numbers: the
// exponential decay of a fling (and where it comes to rest), the rubber band that
// resists a drag past an edge, a critically damped spring that brings content back
// to an edge, and the ease-out curve of programmatic scrolling. Stateless.

namespace tov {

class ScrollPhysics {
public:
    // Deceleration rates: the fraction of velocity kept per millisecond.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;

    // The time constant (seconds) of the decay: velocity falls by e in this time.
    // tau = 1 / (1000 ln(1 / rate)): 0.4995 s for the normal rate, 0.0995 s for fast.
    static double timeConstant(double rate);
    // Where a fling comes to rest without edges: offset + velocity x tau (velocity in
    // points per second).
    static double restingOffset(double offset, double velocity, double rate);
    // Moves an exponentially decaying motion on by dt seconds, exactly (so that the
    // steps add up to restingOffset whatever the frame rate).
    static void decayStep(double& position, double& velocity, double tau, double dt);

    // How far content follows a pull of `pull` points past an edge of a view
    // `dimension` points long: (1 - 1 / (pull x 0.55 / dimension + 1)) x dimension.
    static double rubberBand(double pull, double dimension);
    // The pull that gives a rubber-banded distance (the inverse of rubberBand).
    static double rubberBandInverse(double distance, double dimension);

    // A critically damped spring towards target, stepped exactly by dt seconds.
    static void springStep(double& position, double& velocity, double target, double dt);
    // The spring's angular frequency: it settles to within half a point in about 0.5 s.
    static constexpr double kSpringFrequency = 14;

    // Cubic ease-out of u in 0..1.
    static double easeOut(double u);
};

} // namespace tov
