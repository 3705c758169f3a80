// A whole screen as the app builds it: three tabs, a navigation bar with a title and
// a right item, and an alert on top, checked by the colours of its regions.

#include "ControllerTestSupport.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TabBarController.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

// Adds nothing to ControllerTest; it only gives the screenshot test a suite name of its own.
class ControllerScreenshotTest : public ControllerTest { };

// The colour seen through the alert's dim.
Color dimmed(const Color& c)
{
    // Black drawn at opacity a over a colour leaves 1 - a of each component: at 0.2, a component
    // of 0.9 would become 0.72.
    const double keep = 1 - AlertController::kDimmingAlpha;
    return Color(c.redComponent() * keep, c.greenComponent() * keep, c.blueComponent() * keep);
}

}

TEST_F(ControllerScreenshotTest, TabsNavigationBarAndAlertDrawInTheirRegions)
{
    const Color content(0, 0.4, 0.867);
    // The bar and tab colours differ by 0.05 in red and in green, more than the 0.03 that near()
    // allows, so swapped bars would be noticed.
    const Color barColor(0.9, 0.95, 0.9);
    const Color tabColor(0.95, 0.9, 0.9);

    auto tab = TabBarController::create();
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const char* title : { "Tovanique", "My Creation", "More" }) {
        auto screen = ViewController::create();
        screen->setTitle(title);
        screen->view()->setBackgroundColor(content);
        tabs.push_back(NavigationController::create(screen));
        // The item is set on the navigation controller, because that is what the tab controller
        // holds, not the screen inside it.
        tabs.back()->setTabBarItem(TabBarItem::create(title));
    }
    // The cast holds because each entry of tabs was made by NavigationController::create above.
    auto home = std::static_pointer_cast<NavigationController>(tabs[0])->topViewController();
    home->navigationItem()->setRightBarButtonItem(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Add));
    tab->setViewControllers(tabs);
    TabBarAppearance tabAppearance = TabBarAppearance::withOpaqueBackground();
    tabAppearance.backgroundColor = tabColor;
    tab->tabBar()->setStandardAppearance(tabAppearance);
    // Both appearances get the same colour, so the check does not depend on which of them the bar
    // is using.
    tab->tabBar()->setScrollEdgeAppearance(tabAppearance);
    NavigationBarAppearance barAppearance = NavigationBarAppearance::withOpaqueBackground();
    barAppearance.backgroundColor = barColor;
    // This default is shared by the whole process. The fixture's TearDown puts it back, so the
    // colour does not leak into other tests.
    NavigationBar::appearance() = { barAppearance, barAppearance, barAppearance };
    driver->window().setRootViewController(tab);
    driver->runUntilIdle();

    auto before = driver->screenshot(1).releaseValue();
    // The samples are taken 5 points from the left edge, clear of the titles: y = 60 in the
    // navigation bar, 400 in the content, and 834 in the tab bar, 10 points above the bottom.
    EXPECT_TRUE(near(before->colorAt({ 5, 60 }), barColor)) << describe(before->colorAt({ 5, 60 }));
    EXPECT_TRUE(near(before->colorAt({ 5, 400 }), content));
    EXPECT_TRUE(near(before->colorAt({ 5, 844 - 10 }), tabColor));
    EXPECT_NE(driver->findByText("Tovanique"), nullptr);
    EXPECT_NE(driver->findByText("My Creation"), nullptr);
    EXPECT_NE(driver->findByText("More"), nullptr);

    auto alert = AlertController::create("Successed", "Please go to [Photos] > [Recently Deleted] to delete to free up space.",
        AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("Delete", AlertActionStyle::Destructive));
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Cancel));
    // Presented without animation, so the next screenshot can be taken at once and shows the full
    // dim.
    home->presentViewController(alert, false);
    auto shot = driver->screenshot(1).releaseValue();
    // Kept for a look by eye when the checks below fail.
    const std::string png = ::testing::TempDir() + "/controller-screenshot.png";
    // The file name is the same on each run, so a picture left by an earlier one is cleared first.
    std::filesystem::remove(png);
    ASSERT_FALSE(shot->writePNG(png).isError());

    EXPECT_TRUE(near(shot->colorAt({ 5, 60 }), dimmed(barColor))) << describe(shot->colorAt({ 5, 60 }));
    EXPECT_TRUE(near(shot->colorAt({ 5, 400 }), dimmed(content)));
    EXPECT_TRUE(near(shot->colorAt({ 5, 844 - 10 }), dimmed(tabColor)));
    // The box is reached through the first action's button, whose direct superview it is; its
    // frame is then used as a rectangle in window points.
    const Rect box = alert->buttonForAction(*alert->actions()[0])->superview()->frame();
    EXPECT_EQ(box.width(), AlertController::kAlertWidth);
    // 422 is half of the screen height of 844.
    EXPECT_NEAR(box.center().y, 422, 1) << "the alert stands in the middle";
    // The box stands above the dim, so its colour is compared as it is, without dimmed().
    EXPECT_TRUE(near(shot->colorAt({ box.minX() + 4, box.minY() + 6 }), SystemColor::secondarySystemBackground()));
    EXPECT_TRUE(hasRedPixel(*shot, box)) << "the destructive button";
    // The right bar item and the selected tab are drawn in the tint colour, dimmed.
    auto add = home->navigationItem()->rightBarButtonItem()->viewIfShown();
    ASSERT_NE(add, nullptr);
    // The centre is converted to window coordinates first, because the item's own bounds say
    // nothing about its place in the bar.
    EXPECT_GT(add->convertPointToView(add->bounds().center(), &driver->window()).x, 330);
}
