/*
 * Builds small trees of windows, views and layers, renders them and checks the colour at chosen
 * points. Each test makes its own window, so none depends on another. The tree goes through
 * render(), which returns a snapshot; most tests hand it to expectColors() with a list of points,
 * while the shadow test reads the colours itself. A snapshot holds the tree as it was when
 * rendered, so a test that changes a layer renders again before it checks again.
 */
#include "platform/ui/LayerRenderer.h"

#include "platform/ui/GradientLayer.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Compares colours with a tolerance that absorbs 8-bit rounding and antialiasing.
::testing::AssertionResult near(const Color& actual, const Color& expected, double tolerance = 0.03)
{
    // The channel that differs most decides, alpha included, so one wrong channel cannot be hidden
    // by three right ones. A half grey stored as 128 of 255 is 0.502 against an expected 0.5, a
    // difference of 0.002, well within 0.03.
    const double d = std::max({ std::abs(actual.redComponent() - expected.redComponent()),
        std::abs(actual.greenComponent() - expected.greenComponent()),
        std::abs(actual.blueComponent() - expected.blueComponent()),
        std::abs(actual.alphaComponent() - expected.alphaComponent()) });
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

// Checks with EXPECT because the ASSERT macros can only be used in functions that return void. The
// caller owns the snapshot.
std::unique_ptr<Snapshot> render(Window& window, double scale = 2)
{
    auto snapshot = HeadlessHost::render(window, scale);
    EXPECT_FALSE(snapshot.isError());
    return snapshot.releaseValue();
}

struct Probe {
    Point point;
    Color expected;
};

// EXPECT lets the remaining probes run after one has failed, so a single run shows every wrong
// point.
void expectColors(const Snapshot& s, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        // All probes fail at the same source line, so the trace is what tells them apart.
        SCOPED_TRACE(toString(p.point));
        EXPECT_TRUE(near(s.colorAt(p.point), p.expected));
    }
}

}

TEST(LayerRenderer, RoundedCornersAndBordersFollowTheLayer)
{
    auto window = Window::create(Rect(0, 0, 200, 200));
    window->setBackgroundColor(Color::white());
    auto card = View::create(Rect(20, 20, 100, 100));
    card->setBackgroundColor(Color::red());
    // The card spans 20 to 120, so the top-left arc is centred on (50, 50). The probe at (22, 22)
    // is about 39.6 away from that centre, beyond the radius of 30, and shows the window. The
    // probe at (118, 118) mirrors it around (90, 90).
    card->layer()->setCornerRadius(30);
    card->layer()->setMaskedCorners(RectCornerTopLeft | RectCornerBottomRight);
    // The border lies inside the card's edge: along the top it covers y from 20 to 24, which holds
    // the probe at (70, 21), and on the right x from 116 to 120, which holds (118, 22).
    card->layer()->setBorderWidth(4);
    card->layer()->setBorderColor(Color::blue());
    window->addSubview(card);
    auto s = render(*window);
    expectColors(*s, {
                         { { 22, 22 }, Color::white() }, // rounded top-left corner
                         { { 118, 22 }, Color::blue() }, // square top-right corner: border
                         { { 70, 70 }, Color::red() },
                         { { 118, 118 }, Color::white() }, // rounded bottom-right corner
                         { { 70, 21 }, Color::blue() },
                     });
}

TEST(LayerRenderer, ClippingOpacityAndZPositionApplyToSubtrees)
{
    auto window = Window::create(Rect(0, 0, 200, 200));
    window->setBackgroundColor(Color::white());
    auto clip = View::create(Rect(0, 0, 100, 100));
    clip->setClipsToBounds(true);
    // Spans 50 to 150 in both directions, but its parent ends at 100. Only the quarter up to (100,
    // 100) may show, so (75, 75) is green and (120, 120) is not.
    auto big = View::create(Rect(50, 50, 100, 100));
    big->setBackgroundColor(Color::green());
    clip->addSubview(big);
    window->addSubview(clip);
    auto faded = View::create(Rect(100, 0, 100, 100));
    faded->setBackgroundColor(Color::black());
    // Black at half alpha over the white window gives 0.5 * 0 + 0.5 * 1 = 0.5 in each colour
    // channel.
    faded->setAlpha(0.5);
    window->addSubview(faded);
    auto front = View::create(Rect(0, 150, 50, 50));
    front->setBackgroundColor(Color::blue());
    front->layer()->setZPosition(1);
    auto back = View::create(Rect(0, 150, 50, 50));
    back->setBackgroundColor(Color::red());
    // Both views have the same frame and the red one is added last, so by sibling order alone red
    // would cover blue.
    window->addSubview(front);
    window->addSubview(back);
    auto s = render(*window);
    expectColors(*s, {
                         { { 75, 75 }, Color::green() }, { { 120, 120 }, Color::white() }, // clipped away
                         { { 150, 50 }, Color::fromWhite(0.5) }, { { 25, 175 }, Color::blue() }, // z-position beats sibling order
                     });
}

TEST(LayerRenderer, ShapeLayerWithAnEvenOddMaskPunchesAHole)
{
    auto window = Window::create(Rect(0, 0, 200, 200));
    window->setBackgroundColor(Color::white());
    auto shape = ShapeLayer::create();
    shape->setFrame(Rect(0, 0, 200, 200));
    BezierPath disc = BezierPath::ovalInRect(Rect(20, 20, 160, 160));
    shape->setPath(disc);
    shape->setFillColor(Color::red());
    shape->setStrokeColor(Color::blue());
    // The stroke is centred on the outline, three points to either side. At the top of the disc it
    // covers y from 17 to 23, while (60, 100) is 40 from the centre and well inside the fill.
    shape->setLineWidth(6);
    auto mask = ShapeLayer::create();
    mask->setFrame(Rect(0, 0, 200, 200));
    BezierPath ring = BezierPath::rect(Rect(0, 0, 200, 200));
    // Points in the inner square, 80 to 120, are enclosed by both rectangles. Two is even, so they
    // count as outside the mask; elsewhere only the outer one encloses them, and the layer shows.
    ring.append(BezierPath::rect(Rect(80, 80, 40, 40)));
    mask->setPath(ring);
    mask->setFillRule(FillRule::EvenOdd);
    shape->setMask(mask);
    window->layer()->addSublayer(shape);
    auto s = render(*window);
    expectColors(*s, {
                         { { 100, 100 }, Color::white() }, // the even-odd hole
                         { { 60, 100 }, Color::red() },
                         { { 100, 20 }, Color::blue() }, // stroke on the outline
                         { { 5, 5 }, Color::white() },
                     });
}

TEST(LayerRenderer, NonZeroMaskWithAReversedInnerRectAlsoPunchesAHole)
{
    auto window = Window::create(Rect(0, 0, 200, 200));
    window->setBackgroundColor(Color::white());
    auto dim = View::create(Rect(0, 0, 200, 200));
    dim->setBackgroundColor(Color::black());
    auto mask = ShapeLayer::create();
    mask->setFrame(dim->bounds());
    BezierPath path = BezierPath::rect(Rect(0, 0, 200, 200));
    // The inner rectangle runs against the outer one, so within it the windings cancel: 1 - 1 = 0,
    // which the non-zero rule treats as outside. The hole spans x 50 to 150 and y 50 to 110, so
    // (100, 150) is still covered.
    path.append(BezierPath::rect(Rect(50, 50, 100, 60)).reversed());
    mask->setPath(path);
    dim->layer()->setMask(mask);
    window->addSubview(dim);

    auto s = render(*window);
    expectColors(*s, { { { 100, 80 }, Color::white() }, { { 20, 20 }, Color::black() }, { { 100, 150 }, Color::black() } });

    // Without reversing, the inner rectangle winds the same way and fills.
    BezierPath same = BezierPath::rect(Rect(0, 0, 200, 200));
    same.append(BezierPath::rect(Rect(50, 50, 100, 60)));
    // The mask is still attached to the layer, so a new path and a second render are enough.
    mask->setPath(same);
    s = render(*window);
    expectColors(*s, { { { 100, 80 }, Color::black() } });
}

TEST(LayerRenderer, GradientLayerBlendsBetweenItsColours)
{
    auto window = Window::create(Rect(0, 0, 100, 200));
    auto gradient = GradientLayer::create();
    gradient->setFrame(Rect(0, 0, 100, 200));
    // The colours run from top to bottom, so y = 100 of 200 is an even mix of red and blue, (0.5,
    // 0, 0.5). The end probes stay half a point inside the edges, where the blend is only 0.0025
    // away from the pure colour.
    gradient->setColors({ Color::red(), Color::blue() });
    window->layer()->insertSublayer(gradient, 0);
    auto top = View::create(Rect(0, 190, 10, 10));
    top->setBackgroundColor(Color::green());
    window->addSubview(top);
    auto s = render(*window);
    expectColors(*s, {
                         { { 50, 0.5 }, Color::red() }, { { 50, 100 }, Color(0.5, 0, 0.5) }, { { 50, 199.5 }, Color::blue() }, { { 5, 195 }, Color::green() }, // subviews stay above a layer inserted first
                     });
}

TEST(LayerRenderer, ShadowsFallOutsideTheLayerWithTheirOffset)
{
    auto window = Window::create(Rect(0, 0, 200, 200));
    window->setBackgroundColor(Color::white());
    auto card = View::create(Rect(50, 50, 80, 80));
    card->setBackgroundColor(Color::white());
    card->layer()->setShadowOpacity(1);
    // Moves the shadow's shape to 60 to 140. The point (135, 135) is past the card, which ends at
    // 130, yet inside the shadow; (45, 45) is 15 points clear of it on both axes.
    card->layer()->setShadowOffset({ 10, 10 });
    card->layer()->setShadowRadius(4);
    window->addSubview(card);
    auto s = render(*window);
    // An upper limit rather than an exact colour, because the blur softens the shadow this close
    // to its edge.
    EXPECT_LT(s->colorAt({ 135, 135 }).redComponent(), 0.3) << "dark shadow below right";
    EXPECT_TRUE(near(s->colorAt({ 45, 45 }), Color::white())) << "nothing above left";
    EXPECT_TRUE(near(s->colorAt({ 90, 90 }), Color::white())) << "the card covers its own shadow";
}
