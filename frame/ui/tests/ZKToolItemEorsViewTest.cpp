/*
 * Builds tiles at fixed sizes and checks the frames, text styling and tap handling they end up
 * with. Each test creates its own tile, so no state passes between tests. The layout test must
 * call layoutIfNeeded before reading frames, and it derives the title and subtitle checks from the
 * measured icon and title, so one wrong icon frame can fail several expectations.
 */
#include "frame/ui/ZKToolItemEorsView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

TEST(ZKToolItemEorsView, TheIconSitsTopRightWithTheTitleBesideItAndTheSubtitleBelow)
{
    struct Case {
        tov::Size tile;
        double iconSide;
    };
    const Case cases[] = {
        { { 171, 100 }, 171 * 3.0 / 17.0 },
        // The icon never grows past 36 points.
        { { 362, 120 }, 36 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile.width);
        auto tile = ZKToolItemEorsView::create({ { 0, 0 }, c.tile });
        tile->setTitle("Compress Video");
        tile->setSubtitle("Set resolution");
        tile->layoutIfNeeded();
        const tov::Rect icon = tile->iconImageView()->frame();
        EXPECT_DOUBLE_EQ(icon.size.width, c.iconSide);
        EXPECT_DOUBLE_EQ(icon.origin.x, c.tile.width - c.iconSide - 8);
        EXPECT_DOUBLE_EQ(icon.origin.y, c.tile.height * 0.12);
        const tov::Rect title = tile->titleLabel()->frame();
        EXPECT_DOUBLE_EQ(title.origin.x, 8);
        EXPECT_DOUBLE_EQ(title.size.width, icon.origin.x - 16);
        EXPECT_DOUBLE_EQ(title.size.height, 40);
        // Centred through the single-precision view category.
        EXPECT_NEAR(title.midY(), icon.midY(), 1e-4);
        const tov::Rect subtitle = tile->subtitleLabel()->frame();
        // The subtitle takes what is left under the title, less 4 points at the bottom. For the
        // 362 by 120 tile the icon's middle is 14.4 + 18 = 32.4, so the title ends at 52.4 and the
        // subtitle is 63.6 high.
        EXPECT_EQ(subtitle, tov::Rect(8, title.maxY(), c.tile.width - 16, c.tile.height - title.maxY() - 4));
    }
}

TEST(ZKToolItemEorsView, TextIsWhiteUntilAColourIsSetAndTitlesShrinkToFit)
{
    auto tile = ZKToolItemEorsView::create({ 0, 0, 171, 100 });
    EXPECT_EQ(tile->titleLabel()->textColor(), tov::Color::white());
    EXPECT_EQ(tile->subtitleLabel()->textColor(), tov::Color::white());
    EXPECT_EQ(tile->titleLabel()->numberOfLines(), 0);
    EXPECT_TRUE(tile->titleLabel()->adjustsFontSizeToFitWidth());
    EXPECT_DOUBLE_EQ(tile->titleLabel()->minimumScaleFactor(), 0.3);
    EXPECT_DOUBLE_EQ(tile->titleLabel()->font().pointSize(), 18);
    EXPECT_DOUBLE_EQ(tile->subtitleLabel()->font().pointSize(), 14);
    tile->setTextColor(tov::Color(1, 0, 0));
    EXPECT_EQ(tile->titleLabel()->textColor(), tov::Color(1, 0, 0));
    EXPECT_EQ(tile->subtitleLabel()->textColor(), tov::Color(1, 0, 0));
    EXPECT_TRUE(tile->clipsToBounds());
    EXPECT_DOUBLE_EQ(tile->layer()->cornerRadius(), 8);
}

TEST(ZKToolItemEorsView, ATapRunsTheAction)
{
    tov::UITestDriver driver;
    auto root = tov::ViewController::create();
    driver.window().setRootViewController(root);
    auto tile = ZKToolItemEorsView::create({ 20, 100, 171, 100 });
    int taps = 0;
    tile->addTarget([&](tov::GestureRecognizer&) { ++taps; });
    root->view()->addSubview(tile);
    // The tap lands on the label, not on bare tile, so a label that swallowed touches would fail
    // the test.
    driver.tap(*tile->titleLabel());
    EXPECT_EQ(taps, 1);
}
