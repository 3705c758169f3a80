/*
 * Checks two ways of making a colour: parsing a hex text, and turning an image into a repeating
 * pattern. The text cases run through one table, where a rejected text is expected to give the
 * clear colour, not an error. The pattern test goes from a drawn bitmap to an image, to a pattern
 * colour, to a fill, and then reads pixels back.
 */
#include "frame/base/ZKColorConstructors.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

using namespace ZKColorConstructors;

TEST(ZKColorConstructors, HexTextsGiveTheColourOrClear)
{
    const tov::Color blue = colorWithRed255Green255Blue255Alpha(0x0B, 0x61, 0xFF, 1.0);
    // Surrounding blanks and the prefixes are dropped first, and exactly six digits must remain:
    // "#FFF" leaves three and "#0B61FFAA" eight, so both are clear. A bad digit spoils only its
    // own pair: in "#G0B61F" the pair G0 gives 0, while B6 and 1F still count.
    const struct {
        const char* text;
        tov::Color expected;
    } cases[] = {
        { "#0B61FF", blue },
        { "0B61FF", blue },
        { "  0x0b61ff \n", blue },
        { "0X#0b61ff", blue },
        { "#7C7C7C", colorWithRed255Green255Blue255Alpha(0x7C, 0x7C, 0x7C, 1.0) },
        { "#G0B61F", colorWithRed255Green255Blue255Alpha(0, 0xB6, 0x1F, 1.0) },
        { "#FFF", tov::Color::clear() },
        { "#0B61FFAA", tov::Color::clear() },
        { "0B61F", tov::Color::clear() },
        { "", tov::Color::clear() },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorWithHexRGB(c.text), c.expected) << colorWithHexRGB(c.text).toString();
    }
    EXPECT_NEAR(colorWithHexRGB("#0B61FF").greenComponent(), 0x61 / 255.0, 1e-12);
    EXPECT_DOUBLE_EQ(colorWithHexRGBAlpha("#0B61FF", 0.5).alphaComponent(), 0.5);
    // A rejected text stays fully clear; the alpha asked for is not applied to it.
    EXPECT_DOUBLE_EQ(colorWithHexRGBAlpha("#FFF", 0.5).alphaComponent(), 0.0);
}

TEST(ZKColorConstructors, AnImagePatternTilesTheImageDrawnAtTheOriginOfTheGivenSize)
{
    // A red 2 x 2 image drawn into a 4 x 4 bitmap: the pattern tile is red at the top left
    // and clear elsewhere.
    auto redContext = tov::BitmapContext::create({ 2, 2 }, 1.0, true);
    ASSERT_FALSE(redContext.isError());
    (*redContext)->fillRect(tov::Rect(0, 0, 2, 2), tov::Color::red());
    auto pattern = colorForImageForSize((*redContext)->makeImage(), { 4, 4 });
    ASSERT_FALSE(pattern.isError()) << pattern.error().toString();
    ASSERT_TRUE(pattern->isPattern());
    EXPECT_EQ(pattern->patternImage()->size(), (tov::Size { 4, 4 }));

    auto canvas = tov::BitmapContext::create({ 8, 8 }, 1.0, false);
    ASSERT_FALSE(canvas.isError());
    (*canvas)->fillRect(tov::Rect(0, 0, 8, 8), *pattern);
    EXPECT_EQ((*canvas)->colorAt(1, 1), tov::Color::red());
    EXPECT_EQ((*canvas)->colorAt(5, 5), tov::Color::red()); // the next tile
    // In the 4-wide tile, x = 3 lies beyond the 2-wide image.
    EXPECT_DOUBLE_EQ((*canvas)->colorAt(3, 1).alphaComponent(), 0.0);

    EXPECT_TRUE(colorForImageForSize((*redContext)->makeImage(), { 0, 4 }).isError());
}
