/*
 * Turns the two knob frames and the times at the screen edges into the frame, hole and markers to
 * draw. The bars' positions settle which one is left; the times then decide whether the frame is
 * faint or runs out past an edge.
 */
#include "timeline/TrimFrameGeometry.h"

using namespace tov;

namespace {

// The knob views are 30 points wide; their visible bars are the middle 20.
constexpr double kBarInset = 5;
constexpr double kMarkerWidth = 20;
// A handle replaced by an edge marker moves this far out, off the screen.
constexpr double kPushOut = 30;

}

TrimFrameGeometry TrimFrameGeometry::make(const Input& in)
{
    TrimFrameGeometry g;
    // A start knob without height leaves the result undrawn.
    if (!(in.startKnobFrame.size.height > 0))
        return g;
    g.drawn = true;
    auto bar = [](const Rect& knob) { return Rect { knob.origin.x + kBarInset, knob.origin.y, knob.size.width - 2 * kBarInset, knob.size.height }; };
    const Rect startBar = bar(in.startKnobFrame);
    const Rect endBar = bar(in.endKnobFrame);
    const bool endIsLeft = endBar.maxX() < startBar.origin.x;
    const Rect left = endIsLeft ? endBar : startBar;
    const Rect right = endIsLeft ? startBar : endBar;
    const double h = left.size.height;
    // Knobs 30 wide at 100 and 300 have bars from 105 to 125 and 305 to 325: the frame spans 105
    // to 325, the hole 125 to 305.
    g.outer = { left.origin.x, 0, right.maxX() - left.origin.x, h };
    g.hole = { left.maxX(), kBorder, right.origin.x - left.maxX(), h - 2 * kBorder };

    // A range wholly off screen gets no markers.
    if (in.endTime < in.leftEdgeTime || in.startTime > in.rightEdgeTime) {
        g.faint = true;
        return g;
    }
    if (in.endTime + in.edgeMarginTime > in.rightEdgeTime) {
        g.markers.push_back({ in.containerWidth - kMarkerWidth, kBorder, kMarkerWidth, h - 2 * kBorder });
        g.outer.size.width += kPushOut;
        g.hole.size.width += kPushOut;
    }
    if (in.startTime - in.edgeMarginTime < in.leftEdgeTime) {
        g.markers.push_back({ 0, kBorder, kMarkerWidth, h - 2 * kBorder });
        // The origin moves out and the width grows by the same 30, so the right side stays put.
        g.outer.origin.x -= kPushOut;
        g.outer.size.width += kPushOut;
        g.hole.origin.x -= kPushOut;
        g.hole.size.width += kPushOut;
    }
    return g;
}
