/*
 * Builds rotations, composes and inverts affine transforms, and maps rectangles to their bounding
 * boxes, leaving the operands unchanged.
 */
#include "platform/ui/Transform2D.h"

#include <algorithm>
#include <cmath>

namespace tov {

Transform2D Transform2D::makeRotation(double radians)
{
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    return { cs, sn, -sn, cs, 0, 0 };
}

Transform2D Transform2D::concat(const Transform2D& o) const
{
    return {
        a * o.a + b * o.c,
        a * o.b + b * o.d,
        c * o.a + d * o.c,
        c * o.b + d * o.d,
        tx * o.a + ty * o.c + o.tx,
        tx * o.b + ty * o.d + o.ty,
    };
}

Transform2D Transform2D::inverted() const
{
    const double det = a * d - b * c;
    // makeScale(0, 1) has determinant 0 and comes back as it was, so only isInvertible() tells a
    // caller whether the result is an inverse.
    if (det == 0)
        return *this;
    return {
        d / det,
        -b / det,
        -c / det,
        a / det,
        (c * ty - d * tx) / det,
        (b * tx - a * ty) / det,
    };
}

Rect Transform2D::apply(const Rect& r) const
{
    if (r.isNull())
        return r;
    const Rect s = r.standardized();
    const Point corners[4] = {
        apply(Point { s.minX(), s.minY() }),
        apply(Point { s.maxX(), s.minY() }),
        apply(Point { s.minX(), s.maxY() }),
        apply(Point { s.maxX(), s.maxY() }),
    };
    // Rotation can make any corner the extreme one, so all four are compared: a quarter turn takes
    // a 2 by 1 rectangle at the origin to about x -1 to 0, y 0 to 2.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace tov
