/*
 * Checks Color's conversions between RGB, HSB and white, its clamping, and its equality. Plain
 * colours expose components through getters that return true; pattern colours carry an image
 * instead, and the same getters return false.
 */
#include "platform/graphics/Color.h"
#include "platform/graphics/tests/GraphicsFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tov;
using namespace tov::test;

// For hue 0.94, saturation 0.68 and brightness 0.95, the smallest component is 0.95 * 0.32 =
// 0.304. Hue times 6 is 5.64, so blue is 0.95 * (1 - 0.68 * 0.64) = 0.53656. Grey has no hue of
// its own and must report 0.
TEST(Color, HsbConvertsToRgbAndBack)
{
    struct Case {
        double h, s, b;
        double r, g, bl;
    };
    const Case cases[] = {
        { 0, 1, 1, 1, 0, 0 },
        { 1.0 / 6, 1, 1, 1, 1, 0 },
        { 1.0 / 3, 1, 1, 0, 1, 0 },
        { 0.5, 0.5, 1, 0.5, 1, 1 },
        { 2.0 / 3, 1, 1, 0, 0, 1 },
        { 5.0 / 6, 1, 0.5, 0.5, 0, 0.5 },
        { 0.94, 0.68, 0.95, 0.95, 0.304, 0.53656 },
        { 0, 0, 0.4, 0.4, 0.4, 0.4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hsb " + std::to_string(c.h) + " " + std::to_string(c.s) + " " + std::to_string(c.b));
        const Color color = Color::fromHSB(c.h, c.s, c.b, 0.25);
        EXPECT_NEAR(color.redComponent(), c.r, 1e-3);
        EXPECT_NEAR(color.greenComponent(), c.g, 1e-3);
        EXPECT_NEAR(color.blueComponent(), c.bl, 1e-3);
        // Starting from -1, outside the valid range, exposes an output that getHue fails to write.
        double h = -1, s = -1, b = -1, a = -1;
        ASSERT_TRUE(color.getHue(&h, &s, &b, &a));
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
        EXPECT_EQ(a, 0.25);
    }
    // Hue wraps: 1.0 and -0.25 are red and purple-blue again.
    EXPECT_EQ(Color::fromHSB(1.0, 1, 1), Color::red());
    EXPECT_TRUE(colorsNear(Color::fromHSB(-0.25, 1, 1), Color::fromHSB(0.75, 1, 1), 1e-9));
}

TEST(Color, WhiteAndRgbComponentsAreClampedAndReadBack)
{
    const Color grey = Color::fromWhite(0.25, 0.5);
    double r, g, b, a, w;
    ASSERT_TRUE(grey.getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(g, 0.25);
    EXPECT_EQ(b, 0.25);
    EXPECT_EQ(a, 0.5);
    ASSERT_TRUE(grey.getWhite(&w, nullptr));
    EXPECT_NEAR(w, 0.25, 1e-12);

    // Components are clamped to 0..1, with NaN becoming 0; a NaN left in place would never compare
    // equal, even to itself.
    const Color clamped(2, -1, std::numeric_limits<double>::quiet_NaN(), 1.5);
    EXPECT_EQ(clamped, Color(1, 0, 0, 1));
    EXPECT_EQ(Color(), Color::clear());
    EXPECT_EQ(Color::red().withAlphaComponent(0.3), Color(1, 0, 0, 0.3));
    // Equality is exact, so an alpha of 0.999 already makes a different colour.
    EXPECT_NE(Color::red(), Color(1, 0, 0, 0.999));
}

// Pattern equality goes by the identity of the image: a second tile with the same size and colour
// makes an unequal pattern. A null image gives the clear colour rather than a pattern.
TEST(Color, PatternColoursHoldTheirImageAndHaveNoComponents)
{
    const auto tile = makeSolidImage(2, 2, Color::green());
    const Color pattern = Color::withPatternImage(tile);
    EXPECT_TRUE(pattern.isPattern());
    EXPECT_EQ(pattern.patternImage(), tile);
    double r = -1;
    EXPECT_FALSE(pattern.getRed(&r, nullptr, nullptr, nullptr));
    EXPECT_FALSE(pattern.getHue(nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(pattern.getWhite(nullptr, nullptr));
    EXPECT_EQ(r, -1) << "outputs untouched";
    EXPECT_EQ(pattern, Color::withPatternImage(tile));
    EXPECT_NE(pattern, Color::withPatternImage(makeSolidImage(2, 2, Color::green())));
    EXPECT_NE(pattern, Color::clear());
    EXPECT_EQ(Color::withPatternImage(nullptr), Color::clear());
}
