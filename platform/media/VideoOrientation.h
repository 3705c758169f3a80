#pragma once

// Quarter turns of a video track's preferred transform, in one place: which turn a
// transform is, the transform and size that stand a stored picture upright, and the one
// rounding rule that makes computed rotations exact (sin and cos of multiples of π/2
// leave residues like 6e-17 where the matrix means 0, and callers compare entries
// exactly). Pure values; any thread.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageOrientation.h"

#include <optional>

namespace tov {

class VideoOrientation {
public:
    // Residues of sin and cos are around 1e-16; a deliberate scale or shear is never
    // this close to 0 or ±1, so snapping within it changes nothing that was meant.
    static constexpr double kComputedResidue = 1e-9;

    // The rounding rule: a linear entry (a, b, c, d) within tolerance of 0, 1 or −1
    // becomes exactly that; the translation is left as it is. Readers of quantised
    // matrices (16.16 fixed point) pass their own, wider tolerance.
    static double snappedEntry(double value, double tolerance = kComputedResidue);
    static AffineTransform snapped(AffineTransform transform, double tolerance = kComputedResidue);

    // 0, 90, 180 or 270 when the linear part is, after snapping, exactly a turn that
    // shows a stored picture turned clockwise by that much; nothing for mirrors, scales
    // and other angles.
    static std::optional<int> quarterTurnDegrees(const AffineTransform& transform);
    // Whether the transform shows the stored width as the height (a quarter turn, with
    // or without a mirror or scale).
    static bool swapsWidthAndHeight(const AffineTransform& transform);

    // The transform that turns a stored picture of naturalSize by degrees (90, 180 or
    // 270) about the origin and moves it back onto [0, w'] × [0, h']; the identity for
    // any other value. Its entries are exact.
    static AffineTransform uprightTransform(int degrees, Size naturalSize);
    // naturalSize with its sides swapped for 90 and 270.
    static Size uprightSize(int degrees, Size naturalSize);

    // The image orientation that shows a stored picture the way the transform does:
    // the four turns and their mirrored forms; Up for anything else.
    static ImageOrientation imageOrientation(const AffineTransform& transform);
};

} // namespace tov
