/*
 * Pins down the conventions of AffineTransform: the order in which transforms combine, the
 * direction of rotation, and what inversion does. Results that involve trigonometry are compared
 * with a tolerance of 1e-9, simple ones exactly.
 */
#include "platform/graphics/AffineTransform.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// Compares the six coefficients separately, so a failure names the one that differs while the
// trace shows both transforms.
void expectNear(const AffineTransform& actual, const AffineTransform& expected)
{
    SCOPED_TRACE(actual.toString() + " vs " + expected.toString());
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.c, expected.c, 1e-9);
    EXPECT_NEAR(actual.d, expected.d, 1e-9);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-9);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-9);
}

}

// A quarter turn takes (x, y) to (-y, x), which leaves the frame at negative x; the translation by
// h then gives (h - y, x), so the origin lands at (1080, 0). The half turn gives (w - x, h - y)
// and the three-quarter turn (y, w - x).
TEST(AffineTransform, RotatedTranslationsTurnTheFrameUpright)
{
    // A 1920×1080 frame stored sideways: each orientation fix must map the frame
    // onto [0, w'] × [0, h'] with the expected corner where the origin lands.
    const double w = 1920, h = 1080;
    struct Case {
        AffineTransform transform;
        Size renderSize;
        Point originLandsAt;
    };
    Case cases[] = {
        { AffineTransform::makeTranslation(h, 0).rotate(M_PI / 2), { h, w }, { h, 0 } },
        { AffineTransform::makeTranslation(w, h).rotate(M_PI), { w, h }, { w, h } },
        { AffineTransform::makeTranslation(0, w).rotate(3 * M_PI / 2), { h, w }, { 0, w } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform.toString());
        Rect frame = c.transform.apply(Rect(0, 0, w, h));
        EXPECT_NEAR(frame.minX(), 0, 1e-9);
        EXPECT_NEAR(frame.minY(), 0, 1e-9);
        EXPECT_NEAR(frame.size.width, c.renderSize.width, 1e-9);
        EXPECT_NEAR(frame.size.height, c.renderSize.height, 1e-9);
        Point origin = c.transform.apply(Point { 0, 0 });
        EXPECT_NEAR(origin.x, c.originLandsAt.x, 1e-9);
        EXPECT_NEAR(origin.y, c.originLandsAt.y, 1e-9);
    }
}

// Scaling first takes (1, 1) to (2, 3) and then to (12, 23); moving first takes it to (11, 21) and
// then to (22, 63).
TEST(AffineTransform, ConcatAppliesTheFirstTransformFirst)
{
    AffineTransform scale = AffineTransform::makeScale(2, 3);
    AffineTransform move = AffineTransform::makeTranslation(10, 20);
    Point p = scale.concat(move).apply(Point { 1, 1 });
    EXPECT_EQ(p, (Point { 12, 23 }));
    p = move.concat(scale).apply(Point { 1, 1 });
    EXPECT_EQ(p, (Point { 22, 63 }));
    // translate/scale prepend: the new operation happens before the receiver.
    expectNear(move.scale(2, 3), scale.concat(move));
    expectNear(move.translate(1, 1), AffineTransform::makeTranslation(11, 21));
}

// A scale of 0 in x has determinant 0 and no inverse, so invert is expected to hand back the
// receiver unchanged; callers cannot recognise failure by an error.
TEST(AffineTransform, InvertUndoesAndSingularTransformsStayAsTheyAre)
{
    AffineTransform t = AffineTransform::makeTranslation(236.25, 0).scale(1, 0.5625).rotate(0.3);
    expectNear(t.concat(t.invert()), AffineTransform::identity());
    AffineTransform singular = AffineTransform::makeScale(0, 2);
    EXPECT_EQ(singular.invert(), singular);
    // A size is treated as a vector, so turning 4 x 2 by a quarter gives a width of -2, sign kept.
    Size s = AffineTransform::makeRotation(M_PI / 2).apply(Size { 4, 2 });
    EXPECT_NEAR(s.width, -2, 1e-9);
    EXPECT_NEAR(s.height, 4, 1e-9);
}
