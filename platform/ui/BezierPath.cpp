/*
 * Builds outlines as a list of move, line, cubic and close elements, and replays them into cairo
 * for drawing and hit testing. The shape factories and addArc all go through the same few
 * primitives, which also maintain the current point and the start of the subpath. Later segments
 * depend on those two points, so whatever changes the elements must keep them in step. Arcs and
 * quadratic curves are turned into cubics on entry, which leaves the other methods just four kinds
 * of element to handle.
 */
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tov {

namespace {

// The control-point distance that makes a cubic segment follow a circular arc of
// at most a quarter turn closely (the usual 4/3 tan(theta/4) rule).
double arcHandle(double sweep)
{
    // For a quarter turn this is about 0.5523 of the radius; a negative sweep gives a negative
    // handle, which addArc relies on for anticlockwise arcs.
    return 4.0 / 3.0 * std::tan(sweep / 4.0);
}

}

BezierPath BezierPath::rect(const Rect& r)
{
    BezierPath p;
    const Rect s = r.standardized();
    // Runs clockwise on screen from the top left, the same direction as the oval and the rounded
    // rectangle, so reversing an inner shape makes it cut a hole under the non-zero rule.
    p.moveTo({ s.minX(), s.minY() });
    p.lineTo({ s.maxX(), s.minY() });
    p.lineTo({ s.maxX(), s.maxY() });
    p.lineTo({ s.minX(), s.maxY() });
    p.close();
    return p;
}

BezierPath BezierPath::ovalInRect(const Rect& r)
{
    BezierPath p;
    const Rect s = r.standardized();
    const double k = arcHandle(M_PI / 2);
    const double rx = s.width() / 2, ry = s.height() / 2;
    const double cx = s.midX(), cy = s.midY();
    // Four quarter curves starting at the rightmost point and passing the bottom, left and top.
    // The handles scale with each radius separately, so a non-square rectangle gives an ellipse.
    p.moveTo({ cx + rx, cy });
    p.curveTo({ cx, cy + ry }, { cx + rx, cy + k * ry }, { cx + k * rx, cy + ry });
    p.curveTo({ cx - rx, cy }, { cx - k * rx, cy + ry }, { cx - rx, cy + k * ry });
    p.curveTo({ cx, cy - ry }, { cx - rx, cy - k * ry }, { cx - k * rx, cy - ry });
    p.curveTo({ cx + rx, cy }, { cx + k * rx, cy - ry }, { cx + rx, cy - k * ry });
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius)
{
    return roundedRect(r, RectCornerAll, { cornerRadius, cornerRadius });
}

BezierPath BezierPath::roundedRect(const Rect& r, uint32_t corners, Size radii)
{
    const Rect s = r.standardized();
    // Radii never exceed half the side, as on the phone platform.
    const double rx = std::clamp(radii.width, 0.0, s.width() / 2);
    // Each axis is clamped on its own: radius 30 on a 100 x 40 rectangle gives rx 30 and ry 20, so
    // the corners become elliptical. The rectangle was standardized first, so the upper limits are
    // not negative.
    const double ry = std::clamp(radii.height, 0.0, s.height() / 2);
    if (rx <= 0 || ry <= 0 || corners == 0)
        return rect(s);
    // Handle distance measured from the corner instead of from the tangent point, about 0.4477 of
    // the radius: with radius 10 the control points lie 4.477 from the corner.
    const double k = 1 - arcHandle(M_PI / 2);
    const double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    BezierPath p;
    // A rounded top left corner is drawn last, so the path starts where that curve will end; a
    // square one starts at the corner itself and is finished by close.
    if (corners & RectCornerTopLeft)
        p.moveTo({ x0 + rx, y0 });
    else
        p.moveTo({ x0, y0 });
    if (corners & RectCornerTopRight) {
        p.lineTo({ x1 - rx, y0 });
        p.curveTo({ x1, y0 + ry }, { x1 - k * rx, y0 }, { x1, y0 + k * ry });
    } else {
        p.lineTo({ x1, y0 });
    }
    if (corners & RectCornerBottomRight) {
        p.lineTo({ x1, y1 - ry });
        p.curveTo({ x1 - rx, y1 }, { x1, y1 - k * ry }, { x1 - k * rx, y1 });
    } else {
        p.lineTo({ x1, y1 });
    }
    if (corners & RectCornerBottomLeft) {
        p.lineTo({ x0 + rx, y1 });
        p.curveTo({ x0, y1 - ry }, { x0 + k * rx, y1 }, { x0, y1 - k * ry });
    } else {
        p.lineTo({ x0, y1 });
    }
    if (corners & RectCornerTopLeft) {
        p.lineTo({ x0, y0 + ry });
        p.curveTo({ x0 + rx, y0 }, { x0, y0 + k * ry }, { x0 + k * rx, y0 });
    }
    p.close();
    return p;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    BezierPath p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void BezierPath::moveTo(Point p)
{
    m_elements.push_back({ Element::Kind::MoveTo, { p, {}, {} } });
    m_current = m_subpathStart = p;
}

void BezierPath::lineTo(Point p)
{
    if (m_elements.empty())
        return moveTo(p);
    m_elements.push_back({ Element::Kind::LineTo, { p, {}, {} } });
    m_current = p;
}

void BezierPath::curveTo(Point end, Point control1, Point control2)
{
    // Cairo and reversed both expect a subpath to open with a MoveTo, so an empty path gets one at
    // the current point.
    if (m_elements.empty())
        moveTo(m_current);
    m_elements.push_back({ Element::Kind::CurveTo, { control1, control2, end } });
    m_current = end;
}

void BezierPath::quadCurveTo(Point end, Point control)
{
    // Raises the quadratic to an exact cubic by placing each control two thirds of the way from an
    // end to the single control. From (0,0) to (6,0) with control (3,3) the controls are (2,2) and
    // (4,2).
    const Point c1 { m_current.x + 2.0 / 3.0 * (control.x - m_current.x), m_current.y + 2.0 / 3.0 * (control.y - m_current.y) };
    const Point c2 { end.x + 2.0 / 3.0 * (control.x - end.x), end.y + 2.0 / 3.0 * (control.y - end.y) };
    curveTo(end, c1, c2);
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // On screen (y down) "clockwise" is the direction of growing angles.
    double sweep = endAngle - startAngle;
    const double full = 2 * M_PI;
    // Brings the sweep to the sign the direction asks for. Anticlockwise from 0 to 3π/2 starts as
    // +3π/2 and becomes -π/2, the short way round; angles a full turn or more apart give exactly
    // one full circle.
    if (clockwise) {
        if (sweep < 0)
            sweep = std::fmod(sweep, full) + full;
        if (std::abs(endAngle - startAngle) >= full)
            sweep = full;
    } else {
        if (sweep > 0)
            sweep = std::fmod(sweep, full) - full;
        if (std::abs(endAngle - startAngle) >= full)
            sweep = -full;
    }
    const Point start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    // On a path that already has elements, a straight line joins the current point to the start of
    // the arc.
    if (m_elements.empty())
        moveTo(start);
    else
        lineTo(start);
    // Splits the arc into pieces of at most a quarter turn, where a cubic stays close to the
    // circle. The 1e-9 stops rounding from cutting an exact quarter in two, and a zero sweep still
    // yields one segment.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    const double step = sweep / segments;
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        const double next = angle + step;
        const double k = arcHandle(step) * radius;
        const Point p0 { center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) };
        const Point p3 { center.x + radius * std::cos(next), center.y + radius * std::sin(next) };
        // The controls lie along the tangents, forward from the start and back from the end.
        const Point c1 { p0.x - k * std::sin(angle), p0.y + k * std::cos(angle) };
        const Point c2 { p3.x + k * std::sin(next), p3.y - k * std::cos(next) };
        curveTo(p3, c1, c2);
        angle = next;
    }
}

void BezierPath::close()
{
    if (m_elements.empty())
        return;
    m_elements.push_back({ Element::Kind::Close, {} });
    // Drawing continues from the start of the closed subpath, as it does in cairo.
    m_current = m_subpathStart;
}

void BezierPath::append(const BezierPath& other)
{
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    m_current = other.m_current;
    m_subpathStart = other.m_subpathStart;
}

void BezierPath::applyTransform(const AffineTransform& t)
{
    for (Element& e : m_elements) {
        for (Point& p : e.points)
            p = t.apply(p);
    }
    // These move along with the elements, or the next segment would be computed from the old
    // position.
    m_current = t.apply(m_current);
    m_subpathStart = t.apply(m_subpathStart);
}

BezierPath BezierPath::reversed() const
{
    BezierPath out;
    out.fillRule = fillRule;
    out.lineWidth = lineWidth;
    out.lineCap = lineCap;
    out.lineJoin = lineJoin;
    out.miterLimit = miterLimit;
    size_t i = 0;
    while (i < m_elements.size()) {
        // One subpath: a MoveTo, its segments, and an optional Close.
        size_t end = i + 1;
        while (end < m_elements.size() && m_elements[end].kind != Element::Kind::MoveTo)
            ++end;
        bool closed = m_elements[end - 1].kind == Element::Kind::Close;
        size_t last = closed ? end - 1 : end;
        // Points at which each segment ends, starting with the MoveTo's.
        std::vector<Point> ends;
        for (size_t k = i; k < last; ++k)
            ends.push_back(m_elements[k].kind == Element::Kind::CurveTo ? m_elements[k].points[2] : m_elements[k].points[0]);
        // Starts at the last end point and walks back. Move A, line B, curve C becomes move C,
        // curve to B with its two controls swapped, line to A; a Close is put back at the end.
        out.moveTo(ends.back());
        for (size_t k = last; k-- > i + 1;) {
            const Element& e = m_elements[k];
            const Point target = ends[k - i - 1];
            if (e.kind == Element::Kind::CurveTo)
                out.curveTo(target, e.points[1], e.points[0]);
            else
                out.lineTo(target);
        }
        if (closed)
            out.close();
        i = end;
    }
    return out;
}

Rect BezierPath::bounds() const
{
    if (m_elements.empty())
        return Rect::null();
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Element& e : m_elements) {
        // A Close carries no position of its own, and counting its default points would stretch
        // the bounds to include them.
        const int count = e.kind == Element::Kind::CurveTo ? 3 : (e.kind == Element::Kind::Close ? 0 : 1);
        for (int k = 0; k < count; ++k) {
            minX = std::min(minX, e.points[k].x);
            maxX = std::max(maxX, e.points[k].x);
            minY = std::min(minY, e.points[k].y);
            maxY = std::max(maxY, e.points[k].y);
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool BezierPath::contains(Point p) const
{
    // Cairo's fill test ignores the size of the surface, so one pixel is enough to obtain a
    // context. With its untouched matrix, p is tested in the path's own coordinates.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    addToCairo(cr);
    cairo_set_fill_rule(cr, toCairo(fillRule));
    const bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return inside;
}

void BezierPath::addToCairo(cairo_t* cr) const
{
    cairo_new_path(cr);
    for (const Element& e : m_elements) {
        switch (e.kind) {
        case Element::Kind::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Element::Kind::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Element::Kind::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Element::Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

cairo_fill_rule_t toCairo(FillRule rule)
{
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Butt leaves the switch and shares the final return, which also covers a value outside the enum;
// the join conversion does the same with Miter.
cairo_line_cap_t toCairo(LineCap cap)
{
    switch (cap) {
    case LineCap::Round:
        return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square:
        return CAIRO_LINE_CAP_SQUARE;
    case LineCap::Butt:
        break;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t toCairo(LineJoin join)
{
    switch (join) {
    case LineJoin::Round:
        return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel:
        return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::Miter:
        break;
    }
    return CAIRO_LINE_JOIN_MITER;
}

} // namespace tov
