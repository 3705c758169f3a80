#pragma once

// The free motion of scroll content once the finger has let go, and the rules a drag
// obeys at the edges, as a plain model of offsets: each axis decays from its release
// velocity, hands over to a spring when it crosses an edge (or stops there without
// bouncing), springs back from past an edge, or springs to a fixed target (a page, a
// target the delegate chose). The limits, the rate and bouncing are read at each
// step, so that changes made during a motion take effect at once, as they do on the
// view. Knows no view and no clock: the owner steps it by the frame's time.

#include "platform/graphics/Geometry.h"

#include <optional>

namespace tov {

class ScrollMotion {
public:
    // The offsets the content rests between.
    struct Limits {
        Point minimum;
        Point maximum;
    };

    // Starts from offset at velocity (points per second, in offset terms). With a
    // target, each axis springs there (an axis already there and still stays still);
    // without, an axis past an edge springs back to it and one within decays.
    void begin(Point offset, Point velocity, const Limits& limits, std::optional<Point> target);
    // Moves the motion on by dt seconds and returns the new offset.
    Point step(Point offset, const Limits& limits, double decelerationRate, bool bounces, double dt);
    // Whether both axes have come to rest.
    bool isIdle() const;
    void stop();

    // Where a drag that wants `wanted` puts the content: past an edge it follows by
    // the rubber band over the view's length, or stops at the edge without bouncing.
    static Point rubberBanded(Point wanted, const Limits& limits, Size viewSize, bool bounces);
    // The drag offset that gives a rubber-banded offset (undoes rubberBanded).
    static Point unbanded(Point offset, const Limits& limits, Size viewSize);
    // The page a paging drag released at velocity comes to rest on (not clamped):
    // faster than kPagingFlickVelocity the next page that way, else the nearest.
    static Point pageTarget(Point offset, Point velocity, Size page);

    // A fling slower than this (points per second) is at rest: what is left of its
    // travel (velocity x tau) is under half a point at the normal rate.
    static constexpr double kRestVelocity = 1;
    static constexpr double kPagingFlickVelocity = 300;

private:
    struct Axis {
        enum class Mode { Idle,
            Decay,
            Spring };
        Mode mode { Mode::Idle };
        double velocity { 0 };
        double target { 0 };
    };
    static void beginAxis(Axis& axis, double position, double velocity, double minimum, double maximum, std::optional<double> target);
    static void stepAxis(Axis& axis, double& position, double minimum, double maximum, double tau, bool bounces, double dt);

    Axis m_x, m_y;
};

} // namespace tov
