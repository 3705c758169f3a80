#pragma once

// What the trim range view draws for one placement of its knobs: the rounded frame
// with its hole (filled with the even-odd rule), whether it is faint, and the faint
// markers that stand in for a handle whose time lies at or beyond a screen edge.
// A plain value, worked out apart from the drawing so that it can be checked.

#include "platform/graphics/Geometry.h"

#include <vector>

struct TrimFrameGeometry {
    struct Input {
        // The knob views' frames (presentation frames while animating), container x.
        tov::Rect startKnobFrame;
        tov::Rect endKnobFrame;
        double startTime { 0 };
        double endTime { 0 };
        // The times at the container's left and right edges.
        double leftEdgeTime { 0 };
        double rightEdgeTime { 0 };
        // The time of 18 points: a handle this close to an edge gives way to a marker.
        double edgeMarginTime { 0 };
        double containerWidth { 0 };
    };

    bool drawn { false };
    tov::Rect outer;
    tov::Rect hole;
    bool faint { false };
    std::vector<tov::Rect> markers;

    static constexpr double kOuterCornerRadius = 5;
    static constexpr double kHoleCornerRadius = 2;
    static constexpr double kBorder = 3;
    static TrimFrameGeometry make(const Input& input);
};
