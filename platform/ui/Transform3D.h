#pragma once

// A 4 x 4 transform of layer geometry as the platform writes it: points are row
// vectors, so (x, y, z, 1) maps to (x, y, z, 1) x M, and m34 is the perspective
// entry (-1 / eye distance gives depth). concat(a, b) applies a, then b. A layer
// is flat: it draws into its superlayer's plane (z = 0), so what reaches the
// screen is the plane-to-plane projective map planeHomography() gives. Plain
// value; copy freely between threads.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <optional>

namespace tov {

// A projective map of the plane, column vectors: (x, y, 1) -> (X, Y, W) and the
// point (X / W, Y / W). Plain value.
struct Homography {
    double m[3][3] { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };

    static Homography fromAffine(const AffineTransform& t);
    // this, then other.
    Homography then(const Homography& other) const;
    // Null when the map is singular (a layer seen exactly edge-on).
    std::optional<Homography> inverted() const;
    // W of a point; a point behind the eye has W <= 0.
    double w(Point p) const { return m[2][0] * p.x + m[2][1] * p.y + m[2][2]; }
    Point apply(Point p) const;
    // Whether W is 1 everywhere, so cairo can draw it as an affine transform.
    bool isAffine() const;
    AffineTransform affinePart() const;
};

struct Transform3D {
    double m11 { 1 }, m12 { 0 }, m13 { 0 }, m14 { 0 };
    double m21 { 0 }, m22 { 1 }, m23 { 0 }, m24 { 0 };
    double m31 { 0 }, m32 { 0 }, m33 { 1 }, m34 { 0 };
    double m41 { 0 }, m42 { 0 }, m43 { 0 }, m44 { 1 };

    static Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Angle in radians about the axis (x, y, z), turning as the platform does.
    static Transform3D makeRotation(double angle, double x, double y, double z);
    static Transform3D makeAffine(const AffineTransform& t);

    // this, then other.
    Transform3D concat(const Transform3D& other) const;
    bool isIdentity() const { return *this == identity(); }
    // The map from the plane z = 0 into the target plane, z dropped (flattened).
    Homography planeHomography() const;

    friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

} // namespace tov
