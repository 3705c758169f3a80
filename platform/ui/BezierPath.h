#pragma once

// A path of straight and cubic segments in points: lines, rectangles, rounded
// rectangles (all or chosen corners), arcs, ellipses, with a fill rule and stroke
// settings. Arcs are stored as cubic segments so that a path can be reversed (a
// reversed inner rectangle punches a hole under the non-zero rule). Plain value;
// main thread only in practice, but it holds no shared state.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <cairo.h>
#include <cstdint>
#include <vector>

namespace tov {

enum class FillRule { NonZero,
    EvenOdd };
enum class LineCap { Butt,
    Round,
    Square };
enum class LineJoin { Miter,
    Round,
    Bevel };

// Which corners a rounded rectangle (or a layer's corner radius) rounds.
enum RectCorner : uint32_t {
    RectCornerTopLeft = 1 << 0,
    RectCornerTopRight = 1 << 1,
    RectCornerBottomLeft = 1 << 2,
    RectCornerBottomRight = 1 << 3,
    RectCornerAll = 0xF,
};

class BezierPath {
public:
    struct Element {
        enum class Kind { MoveTo,
            LineTo,
            CurveTo,
            Close };
        Kind kind;
        Point points[3];
    };

    BezierPath() = default;
    static BezierPath rect(const Rect& r);
    static BezierPath ovalInRect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double cornerRadius);
    static BezierPath roundedRect(const Rect& r, uint32_t corners, Size radii);
    // Angles in radians from the positive x axis; clockwise as seen on screen.
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void quadCurveTo(Point end, Point control);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);
    void applyTransform(const AffineTransform& t);

    // The same outline traversed backwards, subpath by subpath.
    BezierPath reversed() const;
    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    Point currentPoint() const { return m_current; }
    // Bounds of all points, control points included (as the platform's bounds are).
    Rect bounds() const;
    bool contains(Point p) const;

    // Replaces cairo's current path with this one (in the context's user space).
    void addToCairo(cairo_t* cr) const;

    FillRule fillRule { FillRule::NonZero };
    double lineWidth { 1 };
    LineCap lineCap { LineCap::Butt };
    LineJoin lineJoin { LineJoin::Miter };
    double miterLimit { 10 };

private:
    std::vector<Element> m_elements;
    Point m_current;
    Point m_subpathStart;
};

// Cairo equivalents of the stroke and fill settings.
cairo_fill_rule_t toCairo(FillRule rule);
cairo_line_cap_t toCairo(LineCap cap);
cairo_line_join_t toCairo(LineJoin join);

} // namespace tov
