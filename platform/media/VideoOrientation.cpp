/*
 * Classifies the linear part of a video transform and builds the transforms and sizes for quarter
 * turns. Each classifier first snaps the matrix entries, which is what lets it compare doubles
 * exactly; built rotations are snapped too, so they are recognised when passed back in.
 * Translation plays no part in classification.
 */
#include "platform/media/VideoOrientation.h"

#include <cmath>
#include <numbers>

namespace tov {

double VideoOrientation::snappedEntry(double value, double tolerance)
{
    for (double target : { -1.0, 0.0, 1.0 }) {
        // The comparison is strict, so a tolerance of 0 snaps nothing; NaN matches no target and
        // comes back unchanged.
        if (std::fabs(value - target) < tolerance)
            return target;
    }
    return value;
}

AffineTransform VideoOrientation::snapped(AffineTransform transform, double tolerance)
{
    for (double* entry : { &transform.a, &transform.b, &transform.c, &transform.d })
        *entry = snappedEntry(*entry, tolerance);
    return transform;
}

std::optional<int> VideoOrientation::quarterTurnDegrees(const AffineTransform& transform)
{
    const AffineTransform t = snapped(transform);
    // Display coordinates have y down, so (0, 1, −1, 0) turns the picture clockwise.
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)
        return 0;
    if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0)
        return 90;
    if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1)
        return 180;
    if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0)
        return 270;
    return std::nullopt;
}

bool VideoOrientation::swapsWidthAndHeight(const AffineTransform& transform)
{
    const AffineTransform t = snapped(transform);
    // Only the zero diagonal and non-zero b and c matter, so (0, 2, −2, 0) counts here although
    // quarterTurnDegrees gives nothing for it. A 45° turn has a non-zero diagonal and does not
    // count.
    return t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0;
}

AffineTransform VideoOrientation::uprightTransform(int degrees, Size naturalSize)
{
    const double w = naturalSize.width;
    const double h = naturalSize.height;
    switch (degrees) {
    case 90:
        // The rotation applies first and sends (x, y) to (−y, x). A 1920 × 1080 picture then spans
        // −1080 to 0 across, and moving it right by h = 1080 brings it back to 0. The other turns
        // are moved back in the same way.
        return snapped(AffineTransform::makeTranslation(h, 0).rotate(std::numbers::pi / 2));
    case 180:
        return snapped(AffineTransform::makeTranslation(w, h).rotate(std::numbers::pi));
    case 270:
        return snapped(AffineTransform::makeTranslation(0, w).rotate(std::numbers::pi * 3 / 2));
    default:
        return AffineTransform::identity();
    }
}

Size VideoOrientation::uprightSize(int degrees, Size naturalSize)
{
    if (degrees == 90 || degrees == 270)
        return { naturalSize.height, naturalSize.width };
    return naturalSize;
}

ImageOrientation VideoOrientation::imageOrientation(const AffineTransform& transform)
{
    const AffineTransform t = snapped(transform);
    struct Entry {
        double a, b, c, d;
        ImageOrientation orientation;
    };
    // Entries are exact, so a transform with any scale matches no row and ends as Up.
    static constexpr Entry kTable[] = {
        { 1, 0, 0, 1, ImageOrientation::Up },
        { -1, 0, 0, -1, ImageOrientation::Down },
        { 0, 1, -1, 0, ImageOrientation::Right },
        { 0, -1, 1, 0, ImageOrientation::Left },
        { -1, 0, 0, 1, ImageOrientation::UpMirrored },
        { 1, 0, 0, -1, ImageOrientation::DownMirrored },
        { 0, 1, 1, 0, ImageOrientation::LeftMirrored },
        { 0, -1, -1, 0, ImageOrientation::RightMirrored },
    };
    for (const auto& e : kTable) {
        if (t.a == e.a && t.b == e.b && t.c == e.c && t.d == e.d)
            return e.orientation;
    }
    return ImageOrientation::Up;
}

} // namespace tov
