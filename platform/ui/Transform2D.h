#pragma once

// A two-dimensional affine transform (a b c d tx ty) with the phone platform's
// conventions: points are row vectors, x' = a x + c y + tx, y' = b x + d y + ty, and
// concatenating t1 with t2 applies t1 first. Plain value; copy freely between threads.

#include "platform/graphics/Geometry.h"

namespace tov {

struct Transform2D {
    double a { 1 };
    double b { 0 };
    double c { 0 };
    double d { 1 };
    double tx { 0 };
    double ty { 0 };

    static Transform2D identity() { return {}; }
    static Transform2D makeTranslation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static Transform2D makeScale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Positive angles turn clockwise on screen (y grows downwards), as the platform's do.
    static Transform2D makeRotation(double radians);

    bool isIdentity() const { return *this == Transform2D {}; }
    // This transform followed by other.
    Transform2D concat(const Transform2D& other) const;
    Transform2D translatedBy(double x, double y) const { return makeTranslation(x, y).concat(*this); }
    Transform2D scaledBy(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    Transform2D rotatedBy(double radians) const { return makeRotation(radians).concat(*this); }
    // The inverse, or this transform unchanged when it cannot be inverted.
    Transform2D inverted() const;
    bool isInvertible() const { return a * d - b * c != 0; }

    Point apply(const Point& p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // Applies to the vector only (no translation).
    Point applyToVector(const Point& v) const { return { a * v.x + c * v.y, b * v.x + d * v.y }; }
    // The smallest rectangle containing the transformed corners.
    Rect apply(const Rect& r) const;

    bool operator==(const Transform2D&) const = default;
};

} // namespace tov
