/*
 * Checks how BitmapContext maps points to pixels, blends, clears, takes snapshots and draws images
 * and patterns. Drawing calls take points with the origin at the top left, while colorAt takes
 * pixels, so tests at scale 2 read at doubled coordinates. Colours that come from blending or
 * resampling are compared with a tolerance, flat fills exactly.
 */
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/tests/GraphicsFixtures.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

// 10.5 points at scale 3 are 31.5 pixels and become 32, and 0.2 points still give 1 pixel. size()
// must keep returning the requested points, not the rounded pixels divided by the scale.
TEST(BitmapContext, PixelSizeIsThePointSizeTimesTheScaleRoundedUp)
{
    struct Case {
        Size points;
        double scale;
        int width;
        int height;
    };
    const Case cases[] = {
        { { 10, 4 }, 1, 10, 4 },
        { { 10.5, 4 }, 2, 21, 8 },
        { { 10.5, 4 }, 3, 32, 12 },
        { { 0.2, 0.2 }, 1, 1, 1 },
        { { 10, 4 }, 0, 10, 4 }, // no scale means 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.points) + " at scale " + std::to_string(c.scale));
        auto context = BitmapContext::create(c.points, c.scale).releaseValue();
        EXPECT_EQ(context->pixelWidth(), c.width);
        EXPECT_EQ(context->pixelHeight(), c.height);
        EXPECT_EQ(context->size(), c.points);
        const auto image = context->makeImage();
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->scale(), context->scale());
    }
    // An empty side and an oversized one are both reported as errors by create.
    EXPECT_TRUE(BitmapContext::create({ 0, 10 }).isError());
    EXPECT_TRUE(BitmapContext::create({ 40000, 10 }).isError());
}

// The 2 x 2 point rectangle at (1, 1) covers pixels 2 to 5 in both directions, so 1 and 6 are the
// first pixels outside it.
TEST(BitmapContext, FillingAPointRectangleCoversItsScaledPixels)
{
    auto context = BitmapContext::create({ 5, 5 }, 2).releaseValue();
    EXPECT_EQ(context->colorAt(4, 4), Color::clear()) << "a transparent context starts clear";
    context->fillRect(Rect(1, 1, 2, 2), Color::red());
    EXPECT_EQ(context->colorAt(2, 2), Color::red());
    EXPECT_EQ(context->colorAt(5, 5), Color::red());
    EXPECT_EQ(context->colorAt(1, 1), Color::clear());
    EXPECT_EQ(context->colorAt(6, 6), Color::clear());
    // Source-over blending of a half-transparent colour.
    context->fillRect(Rect(0, 0, 5, 5), Color(0, 0, 1, 0.5));
    // Half of blue over opaque red leaves 0.5 of each with full alpha. Over clear pixels the same
    // fill reads back as blue at alpha 0.5, so colorAt gives unpremultiplied components.
    EXPECT_TRUE(colorsNear(context->colorAt(3, 3), Color(0.5, 0, 0.5, 1), 0.01)) << context->colorAt(3, 3).toString();
    EXPECT_TRUE(colorsNear(context->colorAt(0, 0), Color(0, 0, 1, 0.5), 0.01));
    // The context is 10 pixels wide, so -1 and 10 lie just outside; such reads return clear.
    EXPECT_EQ(context->colorAt(-1, 0), Color::clear());
    EXPECT_EQ(context->colorAt(10, 0), Color::clear());
}

TEST(BitmapContext, AnOpaqueContextStartsBlackAndMakesOpaqueImages)
{
    auto context = BitmapContext::create({ 4, 4 }, 1, true).releaseValue();
    EXPECT_EQ(context->colorAt(0, 0), Color::black());
    context->fillRect(Rect(0, 0, 4, 4), Color::white());
    context->clearRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(context->colorAt(0, 0), Color::black()) << "clearing an opaque context paints black";
    // Drawing with cairo's clearing operator directly still yields an opaque image.
    cairo_set_operator(context->cairo(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(context->cairo());
    cairo_set_operator(context->cairo(), CAIRO_OPERATOR_OVER);
    EXPECT_TRUE(context->makeImage()->isOpaque());

    auto transparent = BitmapContext::create({ 4, 4 }).releaseValue();
    transparent->fillRect(Rect(0, 0, 4, 4), Color::white());
    transparent->clearRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(transparent->colorAt(0, 0), Color::clear());
    EXPECT_FALSE(transparent->makeImage()->isOpaque());
}

// The image must keep its green pixels after the context is painted red, so it may not show later
// drawing.
TEST(BitmapContext, MakeImageTakesASnapshot)
{
    auto context = BitmapContext::create({ 2, 2 }).releaseValue();
    context->fillRect(Rect(0, 0, 2, 2), Color::green());
    const auto image = context->makeImage();
    context->fillRect(Rect(0, 0, 2, 2), Color::red());
    EXPECT_EQ(renderUpright(*image)->colorAt(1, 1), Color::green());
}

TEST(BitmapContext, DrawingAnImageIntoARectHonoursItsOrientationAndOpacity)
{
    // The marker (red stored top left, blue stored top right) turned a quarter
    // counter-clockwise shows red at the bottom left and blue at the top left.
    const auto left = Image::withScaleAndOrientation(makeMarkerImage(), 1, ImageOrientation::Left);
    auto context = BitmapContext::create({ 100, 100 }, 2).releaseValue();
    // Stretched into a 32 x 64 point rectangle at (10, 20): 64 x 128 pixels.
    context->drawImage(*left, Rect(10, 20, 32, 64));
    // Inclusive pixel bounds of the drawn area: x from 20 to 83 and y from 40 to 167. Colours are
    // sampled 4 pixels inside the edges, and clear pixels 1 outside.
    const int x0 = 20, y0 = 40, x1 = 20 + 64 - 1, y1 = 40 + 128 - 1;
    EXPECT_EQ(context->colorAt(x0 + 4, y1 - 4), Color::red());
    EXPECT_EQ(context->colorAt(x0 + 4, y0 + 4), Color::blue());
    EXPECT_TRUE(colorsNear(context->colorAt(x1 - 4, y0 + 4), Color::fromWhite(0.8), 0.01));
    EXPECT_EQ(context->colorAt(x0 - 1, y0 + 4), Color::clear()) << "nothing drawn outside the rectangle";
    EXPECT_EQ(context->colorAt(x1 + 1, y1), Color::clear());
    EXPECT_EQ(context->colorAt(x1, y1 + 1), Color::clear());

    // Opacity scales alpha and leaves the hue alone: the red corner reads back as full red at
    // alpha 0.5.
    auto faint = BitmapContext::create({ 32, 64 }).releaseValue();
    faint->drawImage(*left, Rect(0, 0, 32, 64), 0.5);
    EXPECT_TRUE(colorsNear(faint->colorAt(2, 60), Color(1, 0, 0, 0.5), 0.01)) << faint->colorAt(2, 60).toString();
}

// At scale 1 the target has one pixel a point, so the tile must repeat every 2 pixels. Tiling by
// the image's own pixels would repeat every 4 and put red at pixel 1, where blue is expected.
TEST(BitmapContext, APatternColourTilesItsImageInPoints)
{
    // A 2 x 1 point tile (4 x 2 pixels at scale 2): red then blue.
    auto tileContext = BitmapContext::create({ 2, 1 }, 2).releaseValue();
    tileContext->fillRect(Rect(0, 0, 1, 1), Color::red());
    tileContext->fillRect(Rect(1, 0, 1, 1), Color::blue());
    const Color pattern = Color::withPatternImage(tileContext->makeImage());

    auto context = BitmapContext::create({ 6, 1 }).releaseValue();
    context->fillRect(Rect(0, 0, 6, 1), pattern);
    const Color expected[] = { Color::red(), Color::blue(), Color::red(), Color::blue(), Color::red(), Color::blue() };
    for (int x = 0; x < 6; ++x) {
        SCOPED_TRACE("pixel " + std::to_string(x));
        // The wide tolerance leaves room for resampling, as the tile is drawn at half its pixel
        // size, yet still tells red from blue.
        EXPECT_TRUE(colorsNear(context->colorAt(x, 0), expected[x], 0.3)) << context->colorAt(x, 0).toString();
    }
}
