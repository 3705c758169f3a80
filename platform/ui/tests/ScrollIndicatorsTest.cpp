/*
 * Feeds hand-made scroll states to a pair of scroll bars and checks their place, visibility,
 * length and colour. The bars are layers that the constructor adds to a host layer, and each
 * update call recomputes them from the state passed in. A state carries the offset as the origin
 * of its bounds, so bar frames are in the host's scrolled coordinates and have to move with the
 * offset to look still on screen.
 */
#include "platform/ui/ScrollIndicators.h"

#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// A 320 x 480 view over content 5000 tall: the vertical bar is 474 x 480 / 5000 =
// 45.504 long on a 474-point track that starts 3 points in.
ScrollIndicators::State tallAt(double offsetY, bool moving = true)
{
    ScrollIndicators::State s;
    s.bounds = Rect(0, offsetY, 320, 480);
    s.contentSize = { 320, 5000 };
    s.moving = moving;
    return s;
}

}

TEST(ScrollIndicators, TheBarsSitAboveTheHostsContentAndStartHidden)
{
    // One plain sublayer goes in first to stand for content. The constructor then adds two bars,
    // which makes three, and front() is the plain layer that both bars have to lie above.
    auto host = Layer::create();
    host->addSublayer(Layer::create());
    ScrollIndicators indicators(*host);
    ASSERT_EQ(host->sublayers().size(), 3u);
    for (Layer* bar : { &indicators.vertical(), &indicators.horizontal() }) {
        EXPECT_EQ(bar->superlayer(), host);
        EXPECT_TRUE(bar->isHidden());
        EXPECT_GT(bar->zPosition(), host->sublayers().front()->zPosition());
    }
}

TEST(ScrollIndicators, TheVerticalBarTracksTheOffsetAlongTheRightEdge)
{
    struct Case {
        double offset;
        double y; // the bar's top in the host's coordinates
    };
    for (const Case c : {
             // The bar has 474 - 45.504 = 428.496 points of free travel. Offset 2260 is half of
             // the largest offset, 5000 - 480 = 4520, so the bar stands 214.248 points down its
             // track, at 2260 + 3 + 214.248 = 2477.248.
             Case { 0, 3 },
             Case { 2260, 2260 + 3 + (474 - 45.504) / 2 },
             Case { 4520, 4520 + 480 - 3 - 45.504 },
             Case { -60, -60 + 3 }, // pulled past the top: stays at the top of the track
             Case { 4600, 4600 + 480 - 3 - 45.504 }, // past the bottom: stays at the bottom
         }) {
        SCOPED_TRACE(c.offset);
        auto host = Layer::create();
        ScrollIndicators indicators(*host);
        indicators.update(tallAt(c.offset));
        const Layer& bar = indicators.vertical();
        ASSERT_FALSE(bar.isHidden());
        // 314 is the view's width less the 3-point margin and the bar's own 3 points.
        EXPECT_NEAR(bar.frame().minX(), 314, 1e-9);
        EXPECT_NEAR(bar.frame().width(), 3, 1e-9);
        EXPECT_NEAR(bar.frame().height(), 45.504, 1e-9);
        EXPECT_NEAR(bar.frame().minY(), c.y, 1e-9);
        EXPECT_TRUE(indicators.horizontal().isHidden()) << "the content is no wider than the view";
    }
}

TEST(ScrollIndicators, ShownOnlyWhileMovingAlongAnAxisThatScrollsAndAllowsThem)
{
    struct Case {
        const char* name;
        ScrollIndicators::State state;
        bool vertical;
        bool horizontal;
    };
    auto wide = [] {
        ScrollIndicators::State s = tallAt(0);
        s.contentSize = { 1000, 5000 };
        return s;
    };
    // The state is taken by value, so each case changes its own copy of the wide one.
    auto with = [](ScrollIndicators::State s, auto change) {
        change(s);
        return s;
    };
    for (const Case& c : {
             // The base state scrolls on both axes, so each later case changes one thing and any
             // bar that goes missing is due to that. In the last case the content is still larger
             // than the view on both axes; only the rule for an empty view hides the bars.
             Case { "moving both ways", wide(), true, true },
             Case { "at rest", with(wide(), [](auto& s) { s.moving = false; }), false, false },
             Case { "vertical bar turned off", with(wide(), [](auto& s) { s.showsVertical = false; }), false, true },
             Case { "horizontal bar turned off", with(wide(), [](auto& s) { s.showsHorizontal = false; }), true, false },
             Case { "content exactly the view's size", with(wide(), [](auto& s) { s.contentSize = { 320, 480 }; }), false, false },
             Case { "a view of no size", with(wide(), [](auto& s) { s.bounds = Rect(0, 0, 0, 0); }), false, false },
         }) {
        SCOPED_TRACE(c.name);
        auto host = Layer::create();
        ScrollIndicators indicators(*host);
        indicators.update(wide()); // shown first, so that hiding is tested as well
        indicators.update(c.state);
        EXPECT_EQ(!indicators.vertical().isHidden(), c.vertical);
        EXPECT_EQ(!indicators.horizontal().isHidden(), c.horizontal);
    }
}

TEST(ScrollIndicators, AVeryLongContentKeepsTheBarAtItsMinimumLengthAndTheStyleSetsItsColour)
{
    auto host = Layer::create();
    ScrollIndicators indicators(*host);
    ScrollIndicators::State s = tallAt(0);
    // In proportion, the vertical bar would be 474 x 480 / 1000000, about 0.23 points, and the
    // horizontal one about 20 on a 314-point track. Both fall back to the minimum.
    s.contentSize = { 5000, 1000000 };
    s.style = ScrollViewIndicatorStyle::White;
    indicators.update(s);
    EXPECT_EQ(indicators.vertical().frame().height(), ScrollIndicators::kMinimumLength);
    EXPECT_EQ(indicators.horizontal().frame().width(), ScrollIndicators::kMinimumLength);
    EXPECT_NEAR(indicators.horizontal().frame().minY(), 480 - 3 - 3, 1e-9);
    EXPECT_EQ(indicators.vertical().backgroundColor(), Color::fromWhite(1, 0.35));

    // Only the style differs from the update before, so the colour has to be set again on bars
    // that are already showing.
    s.style = ScrollViewIndicatorStyle::Black;
    indicators.update(s);
    EXPECT_EQ(indicators.vertical().backgroundColor(), Color::fromWhite(0, 0.35));
}
