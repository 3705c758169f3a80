#pragma once

// A 2-D affine transform as the platform writes it: a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty). rotate/scale/translate prepend the new
// operation (it is applied first, then this transform), and concat(t1, t2)
// applies t1 then t2. One type for media (track and layer transforms) and the UI
// toolkit (view and layer transforms); a plain value, copy freely between threads.

#include "platform/graphics/Geometry.h"

#include <string>

namespace tov {

struct AffineTransform {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    static AffineTransform identity() { return {}; }
    static AffineTransform make(double a, double b, double c, double d, double tx, double ty) { return { a, b, c, d, tx, ty }; }
    static AffineTransform makeTranslation(double tx, double ty) { return { 1, 0, 0, 1, tx, ty }; }
    static AffineTransform makeScale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Angle in radians; positive turns x towards y (clockwise on screen, y down).
    static AffineTransform makeRotation(double angle);

    AffineTransform translate(double x, double y) const;
    AffineTransform scale(double sx, double sy) const;
    AffineTransform rotate(double angle) const;
    // this followed by other.
    AffineTransform concat(const AffineTransform& other) const;
    // A transform that cannot be inverted (determinant 0) comes back unchanged.
    AffineTransform invert() const;

    bool isIdentity() const { return *this == identity(); }
    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // Sizes ignore the translation; the result may have negative extents.
    Size apply(Size s) const { return { a * s.width + c * s.height, b * s.width + d * s.height }; }
    // The smallest rectangle holding the four transformed corners; the null
    // rectangle stays null.
    Rect apply(const Rect& r) const;

    std::string toString() const;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace tov
