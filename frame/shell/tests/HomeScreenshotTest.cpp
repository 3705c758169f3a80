// The launched app rendered headless: the home screen's ten tiles in their colours
// under the navigation bar, above the tab bar, on a phone and on a tablet.

#include "FrameTestHelpers.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/shell/AppDelegate.h"
#include "frame/shell/ZKMainNewDoesViewController.h"
#include "frame/ui/ZKToolItemEorsView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using frametest::near;

// Launches the app, lets a second pass and compares a screenshot with the table of tools. Every
// tile must have the expected size, while its colour is checked only where it lies above the tab
// bar. The screen and device settings must be set before the call, since the launch happens inside
// it.
void checkHomeScreenshot(double expectedTileWidth, double expectedTileHeight)
{
    AppDelegate::initialize();
    auto delegate = AppDelegate::create();
    tov::Application::shared().setDelegate(delegate);
    tov::Application::shared().launch();
    tov::UITestDriver driver(delegate->window);
    driver.advance(1);
    auto tabs = std::dynamic_pointer_cast<tov::TabBarController>(delegate->window->rootViewController());
    auto home = std::dynamic_pointer_cast<ZKMainNewDoesViewController>(
        std::dynamic_pointer_cast<tov::NavigationController>(tabs->viewControllers()[0])->topViewController());
    ASSERT_TRUE(home);
    auto shot = driver.screenshot(1);
    ASSERT_FALSE(shot.isError()) << shot.error().toString();
    const auto& tiles = home->toolItemViews();
    // Converting to a null view gives window coordinates, the ones the screenshot is read in.
    const tov::Rect barFrame = tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr);
    size_t visibleTiles = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(ZKMainNewDoesViewController::toolItems()[i].title);
        EXPECT_DOUBLE_EQ(tiles[i]->frame().size.width, expectedTileWidth);
        EXPECT_DOUBLE_EQ(tiles[i]->frame().size.height, expectedTileHeight);
        const tov::Rect frame = tiles[i]->convertRectToView(tiles[i]->bounds(), nullptr);
        // Below the subtitle's text, inside the rounded corners.
        const tov::Point probe { frame.minX() + frame.width() / 2, frame.maxY() - 3 };
        // From here down the tab bar covers the tile, and the probe would read the bar's colour
        // instead.
        if (probe.y >= barFrame.minY())
            continue;
        ++visibleTiles;
        const tov::Color expected = ZKColorConstructors::colorWithHexRGB(ZKMainNewDoesViewController::toolItems()[i].color);
        EXPECT_TRUE(near(shot.value()->colorAt(probe), expected));
    }
    // Guards the loop above, which would also pass if every tile were skipped. Up to two of the
    // ten may lie behind the bar.
    EXPECT_GE(visibleTiles, 8u);
    // The tab bar is opaque, in the system background's white.
    EXPECT_TRUE(near(shot.value()->colorAt({ barFrame.minX() + 2, barFrame.minY() + 2 }), tov::Color::white()));
}

}

TEST(HomeScreenshot, APhoneShowsTenColouredTilesAboveTheTabBar)
{
    checkHomeScreenshot(171, 100);
}

TEST(HomeScreenshot, ATabletShowsWiderTilesCappedInHeight)
{
    // Both the idiom and the screen are switched before the launch, so the tiles are laid out for
    // a tablet from the start.
    frametest::setDeviceSettings({ { "idiom", "tablet" } });
    tov::Screen::main().configure(tov::Screen::tablet());
    checkHomeScreenshot(362, 120);
}
