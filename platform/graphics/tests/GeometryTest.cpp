/*
 * Fixes the rules of Rect: how negative sizes are read, what counts as null or empty, and which
 * edges belong to a rectangle. A null rect means there is no rectangle; an empty one still has a
 * position, and the tests keep the two apart.
 */
#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

using namespace tov;

// A width of -4 from x = 10 spans 6 to 10, so edges, middle and width() describe that span and not
// the stored fields.
TEST(Geometry, RectEdgesAreThoseOfTheStandardisedRect)
{
    const Rect r(10, 20, -4, 6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.maxY(), 26);
    EXPECT_EQ(r.midY(), 23);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.standardized(), Rect(6, 20, 4, 6));
    EXPECT_EQ(r.center(), (Point { 8, 23 }));
}

TEST(Geometry, RectOperationsFollowThePlatformsRules)
{
    const Rect a(0, 0, 10, 10);
    struct Case {
        const char* name;
        Rect actual;
        Rect expected;
    };
    // Insetting 10 by 6 on both sides would leave -2, hence null. Edge insets run top, left,
    // bottom, right, giving a width of 10 - 2 - 4 = 4 and a height of 10 - 1 - 3 = 6. integral
    // grows outwards: 0.5..1.5 becomes 0..2 and 1.2..2.7 becomes 1..3.
    const Case cases[] = {
        { "overlap", a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5) },
        { "disjoint gives null", a.intersection(Rect(20, 0, 5, 5)), Rect::null() },
        { "touching gives the shared edge", a.intersection(Rect(10, 0, 5, 5)), Rect(10, 0, 0, 5) },
        { "with null gives null", a.intersection(Rect::null()), Rect::null() },
        { "union", a.unionWith(Rect(20, -5, 5, 5)), Rect(0, -5, 25, 15) },
        { "union ignores null", Rect::null().unionWith(Rect(1, 2, -1, 3)), Rect(0, 2, 1, 3) },
        { "inset", a.insetBy(2, 3), Rect(2, 3, 6, 4) },
        { "negative inset grows", a.insetBy(-1, -1), Rect(-1, -1, 12, 12) },
        { "inset past empty gives null", a.insetBy(6, 0), Rect::null() },
        { "edge insets", a.inset({ 1, 2, 3, 4 }), Rect(2, 1, 4, 6) },
        { "offset", a.offsetBy(3, -2), Rect(3, -2, 10, 10) },
        { "integral", Rect(0.5, 1.2, 1, 1.5).integral(), Rect(0, 1, 2, 2) },
        { "integral of whole numbers", a.integral(), a },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected) << toString(c.actual);
    }
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_TRUE(Rect(1, 1, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(1, 1, 0, 5).isNull());
    // intersects is stricter than intersection, which returns a zero-width, non-null rect for the
    // same pair.
    EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5))) << "touching is not overlapping";
    EXPECT_TRUE(a.intersects(Rect(9, 9, 5, 5)));
}

// Half-open edges mean that a point on the border between two adjacent rects belongs to one of
// them.
TEST(Geometry, ContainmentIncludesMinEdgesAndExcludesMaxEdges)
{
    const Rect a(0, 0, 10, 10);
    const std::pair<Point, bool> points[] = {
        { { 0, 0 }, true },
        { { 9.99, 5 }, true },
        { { 10, 5 }, false },
        { { 5, 10 }, false },
        { { -0.01, 5 }, false },
    };
    for (const auto& [p, inside] : points) {
        SCOPED_TRACE(toString(p));
        EXPECT_EQ(a.contains(p), inside);
    }
    // For rects the max edges may coincide, so a rect contains itself, and an empty rect inside
    // counts as contained. A null rect does not, and a rect of zero width holds no point, not even
    // its origin.
    EXPECT_TRUE(a.contains(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(a.contains(Rect(2, 2, 0, 0)));
    EXPECT_FALSE(a.contains(Rect(5, 5, 6, 1)));
    EXPECT_FALSE(a.contains(Rect::null()));
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point { 0, 0 }));
}
