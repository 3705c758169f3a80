/*
 * Arithmetic for 2-D affine transforms. translate, scale and rotate build an elementary transform
 * and pass through concat, so the order of composition is decided there.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tov {

AffineTransform AffineTransform::makeRotation(double angle)
{
    double s = std::sin(angle), c = std::cos(angle);
    return { c, s, -s, c, 0, 0 };
}

// The new step comes first and is then subject to this transform: translating a scale of 2 by (10,
// 0) gives tx = 10 · 2 = 20.
AffineTransform AffineTransform::translate(double x, double y) const { return makeTranslation(x, y).concat(*this); }

AffineTransform AffineTransform::scale(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }

AffineTransform AffineTransform::rotate(double angle) const { return makeRotation(angle).concat(*this); }

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    return {
        a * t.a + b * t.c,
        a * t.b + b * t.d,
        c * t.a + d * t.c,
        c * t.b + d * t.d,
        tx * t.a + ty * t.c + t.tx,
        tx * t.b + ty * t.d + t.ty,
    };
}

AffineTransform AffineTransform::invert() const
{
    // Only an exact zero counts as singular. For a scale of 2 with tx = 10, the determinant is 4
    // and the inverse has a = 0.5 and tx = -5, taking 10 back to 0.
    double det = a * d - b * c;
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

Rect AffineTransform::apply(const Rect& r) const
{
    // The null rectangle's infinite origin would turn into NaNs (0 · ∞) otherwise.
    if (r.isNull())
        return r;
    // Any corner can become an extreme: a quarter turn of a w × h rectangle at the origin spans x
    // from -h to 0.
    Point corners[4] = {
        apply(Point { r.minX(), r.minY() }),
        apply(Point { r.maxX(), r.minY() }),
        apply(Point { r.minX(), r.maxY() }),
        apply(Point { r.maxX(), r.maxY() }),
    };
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

std::string AffineTransform::toString() const
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "[%g %g %g %g %g %g]", a, b, c, d, tx, ty);
    return buffer;
}

} // namespace tov
