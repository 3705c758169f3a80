/*
 * Runs a tab bar controller in a simulated window and checks three things: which callbacks a tap
 * sends compared with a selection in code, how item images are coloured, and how unshown tabs are
 * prepared in idle time. Root and Watcher write into one shared list, so the order of calls
 * between controller and delegate can be compared as a whole. The screens keep a log of their own,
 * which take() hands over for the idle-time test.
 */
#include "platform/ui/TabBarController.h"

#include "ControllerTestSupport.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SystemColor.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

std::shared_ptr<Image> square(const Color& color)
{
    auto bitmap = BitmapContext::create({ 25, 25 }, 3).releaseValue();
    bitmap->fillRect(Rect(0, 0, 25, 25), color);
    return bitmap->makeImage();
}

class Root : public TabBarController {
public:
    static std::shared_ptr<Root> make() { return std::shared_ptr<Root>(new Root()); }
    std::vector<std::string>* calls { nullptr };
    // Replaces the base method without calling it, and the tap test still sees the tab change, so
    // switching does not depend on this hook. calls must be set before a tap; the idle-time test
    // leaves it null because it selects only in code.
    void tabBarDidSelectItem(TabBar&, TabBarItem& item) override { calls->push_back("didSelectItem " + item.title()); }
};

class Watcher : public TabBarControllerDelegate {
public:
    std::vector<std::string>* calls { nullptr };
    bool allow { true };
    // Records the question before answering it, so a refused tap still leaves a "should" entry.
    bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController& c) override
    {
        calls->push_back("should " + c.tabBarItem()->title());
        return allow;
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController& c) override
    {
        calls->push_back("did " + c.tabBarItem()->title());
    }
};

class TabBarControllerTest : public ControllerTest { };

}

TEST_F(TabBarControllerTest, TappingATabAsksTellsAndSwitchesButSelectingInCodeOnlySwitches)
{
    std::vector<std::string> calls;
    auto tab = Root::make();
    tab->calls = &calls;
    auto watcher = std::make_shared<Watcher>();
    watcher->calls = &calls;
    tab->setDelegate(watcher);
    auto home = screen("Home"), library = screen("My Creation"), more = screen("More");
    tab->setViewControllers(
        { NavigationController::create(home), NavigationController::create(library), NavigationController::create(more) });
    // The tabs are the navigation controllers, not the screens inside them, so each takes its
    // title from its root screen. The cast holds because all of them were created as
    // NavigationController just above.
    for (const auto& c : tab->viewControllers())
        c->tabBarItem()->setTitle(std::static_pointer_cast<NavigationController>(c)->topViewController()->title());
    driver->window().setRootViewController(tab);
    driver->runUntilIdle();
    EXPECT_EQ(tab->selectedIndex(), 0u);

    driver->tap(*tab->tabBar()->itemView(1));
    EXPECT_EQ(calls, (std::vector<std::string> { "should My Creation", "didSelectItem My Creation", "did My Creation" }));
    EXPECT_EQ(tab->selectedIndex(), 1u);
    EXPECT_TRUE(library->isViewInWindow());
    EXPECT_FALSE(home->isViewInWindow());

    calls.clear();
    watcher->allow = false;
    driver->tap(*tab->tabBar()->itemView(2));
    // A refusal stops the tap right after the question: neither the item hook nor the "did" call
    // follows, and the index stays at 1.
    EXPECT_EQ(calls, (std::vector<std::string> { "should More" }));
    EXPECT_EQ(tab->selectedIndex(), 1u);

    calls.clear();
    tab->setSelectedIndex(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(tab->selectedViewController(), tab->viewControllers()[2]);
    EXPECT_EQ(tab->tabBar()->selectedItem(), tab->viewControllers()[2]->tabBarItem());

    // Dropping a tab removes its screens for good.
    tab->setViewControllers({ tab->viewControllers()[0], tab->viewControllers()[2] });
    EXPECT_EQ(library->removedForGood, 1);
    // More was at index 2 and moves to 1 once the library tab is gone, so the index changes while
    // the selected screen does not.
    EXPECT_EQ(tab->selectedIndex(), 1u) << "the selected screen stays selected";
}

TEST_F(TabBarControllerTest, ItemImagesAreTintedOrKeepTheirOwnColours)
{
    auto tab = TabBarController::create();
    auto own = ViewController::create(), tinted = ViewController::create();
    // Red is the normal image and green the selected one, so the colour on screen tells which was
    // drawn. The tinted item has only a red image, and any red left there would mean that the tint
    // was not applied.
    own->setTabBarItem(TabBarItem::create("Own", square(Color::red()), square(Color::green())));
    own->tabBarItem()->setRenderingMode(ImageRenderingMode::AlwaysOriginal);
    tinted->setTabBarItem(TabBarItem::create("Tinted", square(Color::red())));
    tab->setViewControllers({ own, tinted });
    TabBarAppearance opaque = TabBarAppearance::withOpaqueBackground();
    opaque.backgroundColor = Color::white();
    // Both appearances are set, so the bar is opaque white whichever of them applies, and nothing
    // behind it can mix into the sampled colours.
    tab->tabBar()->setStandardAppearance(opaque);
    tab->tabBar()->setScrollEdgeAppearance(opaque);
    driver->window().setRootViewController(tab);
    driver->runUntilIdle();

    // Finds the image as the item view's first subview and converts its centre to window
    // coordinates. At screenshot scale 1 these are also pixel positions.
    auto imageCenter = [&](size_t index) {
        auto item = tab->tabBar()->itemView(index);
        const Rect image = item->subviews().front()->frame();
        return item->convertPointToView(image.center(), &driver->window());
    };
    auto shot = driver->screenshot(1).releaseValue();
    EXPECT_TRUE(near(shot->colorAt(imageCenter(0)), Color::green())) << "the selected image in its own colours";
    EXPECT_TRUE(near(shot->colorAt(imageCenter(1)), SystemColor::systemGray()))
        << describe(shot->colorAt(imageCenter(1)));
    EXPECT_TRUE(near(shot->colorAt(Point { 5, 844 - 20 }), Color::white())) << "an opaque bar";

    tab->setSelectedIndex(1);
    shot = driver->screenshot(1).releaseValue();
    EXPECT_TRUE(near(shot->colorAt(imageCenter(0)), Color::red())) << "unselected, its own image, untinted";
    EXPECT_TRUE(near(shot->colorAt(imageCenter(1)), SystemColor::systemBlue()));
}

TEST_F(TabBarControllerTest, TabsNotShownAreLoadedAndLaidOutInIdleTimeWithoutAppearingUntilSelected)
{
    auto tab = Root::make();
    auto home = screen("Home"), library = screen("My Creation"), more = screen("More");
    // Layout entries are switched on for the two unshown screens only, so the home screen's
    // layouts do not appear in the expected logs.
    library->logLayout = true;
    more->logLayout = true;
    tab->setViewControllers(
        { NavigationController::create(home), NavigationController::create(library), NavigationController::create(more) });
    driver->window().setRootViewController(tab);
    driver->runUntilIdle();
    ASSERT_FALSE(library->isViewLoaded());
    // Throws away what the launch logged, so the next take() holds only what the idle preparation
    // did.
    take();

    tab->prepareUnshownTabsWhenIdle(0.5);
    driver->advance(0.4);
    EXPECT_FALSE(library->isViewLoaded()) << "nothing before the delay";
    // 0.4 + 0.2 = 0.6 seconds, just past the delay of 0.5.
    driver->advance(0.2);
    // Loaded and laid out at the size they will be shown at, never appearing, never
    // left in the window.
    EXPECT_EQ(take(), (CallLog { "My Creation.didLoad", "My Creation.willLayout", "My Creation.didLayout", "More.didLoad", "More.willLayout", "More.didLayout" }));
    for (const auto& prepared : { library, more }) {
        SCOPED_TRACE(prepared->name);
        EXPECT_TRUE(tab->wasPreparedOffScreen(*prepared->navigationController()));
        EXPECT_FALSE(prepared->isViewInWindow());
        EXPECT_EQ(prepared->view()->bounds().size, home->view()->bounds().size);
    }
    EXPECT_FALSE(tab->wasPreparedOffScreen(*home->navigationController())) << "the shown tab is left alone";

    // The first switch shows the prepared screen as is: it appears, with no new layout.
    tab->setSelectedIndex(1);
    // Runs any layout still pending before the log is read; without this, a missing layout entry
    // would prove nothing.
    driver->window().updateIfNeeded();
    EXPECT_EQ(take(), (CallLog { "Home.willDisappear", "My Creation.willAppear", "Home.didDisappear", "My Creation.didAppear" }));
    EXPECT_TRUE(library->isViewInWindow());
}
