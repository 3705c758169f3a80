/*
 * Pins down how VideoOrientation reads an affine matrix as a quarter turn, a swap of sides and an
 * image orientation, and how it snaps entries that are nearly exact. It also checks the opposite
 * way, from degrees to a matrix, and reads that matrix back as degrees. Most expectations are
 * exact comparisons, so rounding residues left in a matrix would show.
 */
#include "platform/media/VideoOrientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tov {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(VideoOrientation, ReadsEveryTransformByOneRule)
{
    // Entries are a, b, c, d, tx, ty, so exact 90 sends (x, y) to (90 - y, x). No degrees means
    // that the matrix is not a pure quarter turn. The three answers are separate: the scaled
    // quarter turn has no degrees and counts as Up, yet still swaps the sides.
    struct Case {
        const char* name;
        AffineTransform transform;
        std::optional<int> degrees;
        bool swaps;
        ImageOrientation image;
    } cases[] = {
        { "identity", AffineTransform::identity(), 0, false, ImageOrientation::Up },
        { "exact 90", AffineTransform::make(0, 1, -1, 0, 90, 0), 90, true, ImageOrientation::Right },
        { "exact 180", AffineTransform::make(-1, 0, 0, -1, 160, 90), 180, false, ImageOrientation::Down },
        { "exact 270", AffineTransform::make(0, -1, 1, 0, 0, 160), 270, true, ImageOrientation::Left },
        // Computed turns leave sin/cos residues that the rule snaps away.
        { "computed 90", AffineTransform::makeRotation(kPi / 2), 90, true, ImageOrientation::Right },
        { "computed 180", AffineTransform::makeRotation(kPi), 180, false, ImageOrientation::Down },
        { "computed 270", AffineTransform::makeRotation(kPi * 3 / 2), 270, true, ImageOrientation::Left },
        { "computed -90", AffineTransform::makeRotation(-kPi / 2), 270, true, ImageOrientation::Left },
        // Mirrors and scales are no turns, though they may swap the sides.
        { "mirror", AffineTransform::make(-1, 0, 0, 1, 0, 0), std::nullopt, false, ImageOrientation::UpMirrored },
        { "mirrored quarter turn", AffineTransform::make(0, 1, 1, 0, 0, 0), std::nullopt, true, ImageOrientation::LeftMirrored },
        { "scaled quarter turn", AffineTransform::make(0, 2, -2, 0, 0, 0), std::nullopt, true, ImageOrientation::Up },
        { "eighth turn", AffineTransform::makeRotation(kPi / 4), std::nullopt, false, ImageOrientation::Up },
        // A near miss beyond the residue is a deliberate value, left alone.
        { "almost 90", AffineTransform::make(1e-6, 1, -1, 0, 0, 0), std::nullopt, false, ImageOrientation::Up },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoOrientation::quarterTurnDegrees(c.transform), c.degrees);
        EXPECT_EQ(VideoOrientation::swapsWidthAndHeight(c.transform), c.swaps);
        EXPECT_EQ(VideoOrientation::imageOrientation(c.transform), c.image);
    }
}

TEST(VideoOrientation, SnapsResiduesToExactEntriesAndKeepsEverythingElse)
{
    // In floating point, cos(π/2) comes out near 6e-17 instead of 0. Snapping has to clear that
    // from a and d while keeping the translation of 7.25 and 3.5.
    const AffineTransform computed = AffineTransform::makeTranslation(7.25, 3.5).rotate(kPi / 2);
    ASSERT_NE(computed.a, 0.0) << "the platform's cos(π/2) is exact here, so this case shows nothing";
    EXPECT_EQ(VideoOrientation::snapped(computed), AffineTransform::make(0, 1, -1, 0, 7.25, 3.5));
    // Scales and translations near but not within the residue stay as they are.
    const AffineTransform scaled = AffineTransform::make(0.5, 1 + 1e-6, 0, 2, 1e-12, -1);
    // The matrix must come back unchanged, including the tiny 1e-12 translation and the entry 1e-6
    // above 1.
    EXPECT_EQ(VideoOrientation::snapped(scaled), scaled);
    // A wider tolerance serves quantised matrices (16.16 fixed point).
    EXPECT_EQ(VideoOrientation::snappedEntry(65535 / 65536.0, 1e-4), 1.0);
    // 65535/65536 is about 1.5e-5 below 1: inside the tolerance of 1e-4 used above, but outside
    // the default one.
    EXPECT_EQ(VideoOrientation::snappedEntry(65535 / 65536.0), 65535 / 65536.0);
}

TEST(VideoOrientation, UprightTransformLandsTheStoredPictureOnTheUprightSize)
{
    // The sides differ, so a forgotten swap of width and height cannot go unnoticed.
    const Size natural { 160, 90 };
    struct Case {
        int degrees;
        AffineTransform expected;
        Size upright;
    } cases[] = {
        { 0, AffineTransform::identity(), { 160, 90 } },
        { 90, AffineTransform::make(0, 1, -1, 0, 90, 0), { 90, 160 } },
        { 180, AffineTransform::make(-1, 0, 0, -1, 160, 90), { 160, 90 } },
        { 270, AffineTransform::make(0, -1, 1, 0, 0, 160), { 90, 160 } },
        { 45, AffineTransform::identity(), { 160, 90 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const AffineTransform t = VideoOrientation::uprightTransform(c.degrees, natural);
        EXPECT_EQ(t, c.expected) << t.toString();
        EXPECT_EQ(VideoOrientation::uprightSize(c.degrees, natural), c.upright);
        // A turn alone would move the picture off the origin; the translation brings it back. For
        // 90 degrees, corner (0, 0) goes to (90, 0) and (160, 90) to (0, 160), which spans 90 by
        // 160 from the origin.
        const Rect mapped = t.apply(Rect { { 0, 0 }, natural });
        EXPECT_EQ(mapped, (Rect { { 0, 0 }, c.upright }));
        // 45 is left out because it yields the identity, which reads back as 0 degrees.
        if (c.degrees % 90 == 0) {
            EXPECT_EQ(VideoOrientation::quarterTurnDegrees(t), c.degrees);
        }
    }
}

} // namespace
} // namespace tov
