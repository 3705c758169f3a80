/*
 * Builds 4x4 transforms, combines them with concat, and reduces the result to the 3x3 map it gives
 * on the z = 0 plane. Transform3D keeps its translation in the fourth row, for row vectors, while
 * Homography keeps it in the last column, for column vectors, so planeHomography and fromAffine
 * transpose as they copy. The homography can then be chained, inverted or applied to points.
 */
#include "platform/ui/Transform3D.h"

#include <cmath>

namespace tov {

Homography Homography::fromAffine(const AffineTransform& t)
{
    Homography h;
    h.m[0][0] = t.a;
    h.m[0][1] = t.c;
    h.m[0][2] = t.tx;
    h.m[1][0] = t.b;
    h.m[1][1] = t.d;
    h.m[1][2] = t.ty;
    return h;
}

// Applies this map first and other second, which for column vectors puts other on the left of the
// product. Moving x by 5 and then doubling gives m[0][2] = 2 * 5 = 10, so x = 1 lands on 12.
Homography Homography::then(const Homography& other) const
{
    Homography r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += other.m[i][k] * m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

std::optional<Homography> Homography::inverted() const
{
    const auto& a = m;
    double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // Relative to the entries' size: an edge-on layer's map collapses to a line.
    double scale = 0;
    for (const auto& row : a)
        for (double v : row)
            scale = std::max(scale, std::abs(v));
    // The determinant sums products of three entries, so the limit grows with the cube of scale:
    // entries ten times larger raise both sides a thousandfold and leave the verdict unchanged.
    if (scale == 0 || std::abs(det) <= 1e-12 * scale * scale * scale)
        return std::nullopt;
    // The inverse is the transposed cofactors over the determinant, so c00 to c02, computed along
    // the first row, fill the first column.
    Homography r;
    r.m[0][0] = c00 / det;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.m[1][0] = c01 / det;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.m[2][0] = c02 / det;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    return r;
}

Point Homography::apply(Point p) const
{
    double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2];
    double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2];
    double wv = w(p);
    return { x / wv, y / wv };
}

// The comparison is exact: a bottom row of 0, 0, 2 is not affine here. affinePart() drops that row
// without dividing, so it stands for the whole map only when this holds.
bool Homography::isAffine() const { return m[2][0] == 0 && m[2][1] == 0 && m[2][2] == 1; }

AffineTransform Homography::affinePart() const { return { m[0][0], m[1][0], m[0][1], m[1][1], m[0][2], m[1][2] }; }

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz)
{
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz)
{
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    // A zero axis gives no direction to turn about, and the formulas below need a unit axis.
    if (length == 0)
        return identity();
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Row-vector form of the right-handed rotation, so that an angle about z turns
    // x towards y, as AffineTransform::makeRotation does.
    Transform3D r;
    r.m11 = t * x * x + c;
    r.m12 = t * x * y + s * z;
    r.m13 = t * x * z - s * y;
    r.m21 = t * x * y - s * z;
    r.m22 = t * y * y + c;
    r.m23 = t * y * z + s * x;
    r.m31 = t * x * z + s * y;
    r.m32 = t * y * z - s * x;
    r.m33 = t * z * z + c;
    return r;
}

Transform3D Transform3D::makeAffine(const AffineTransform& a)
{
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& o) const
{
    const double a[4][4] = { { m11, m12, m13, m14 }, { m21, m22, m23, m24 }, { m31, m32, m33, m34 }, { m41, m42, m43, m44 } };
    const double b[4][4] = { { o.m11, o.m12, o.m13, o.m14 }, { o.m21, o.m22, o.m23, o.m24 }, { o.m31, o.m32, o.m33, o.m34 },
        { o.m41, o.m42, o.m43, o.m44 } };
    double r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
        }
    }
    return { r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3], r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1],
        r[3][2], r[3][3] };
}

// Concatenate in 3D before flattening, as depth is lost here: a quarter turn about y and its
// reverse concatenate to the identity, but each flattened alone collapses x.
Homography Transform3D::planeHomography() const
{
    // z = 0 drops the third row; flattening drops the third column.
    Homography h;
    h.m[0][0] = m11;
    h.m[0][1] = m21;
    h.m[0][2] = m41;
    h.m[1][0] = m12;
    h.m[1][1] = m22;
    h.m[1][2] = m42;
    h.m[2][0] = m14;
    h.m[2][1] = m24;
    h.m[2][2] = m44;
    return h;
}

} // namespace tov
