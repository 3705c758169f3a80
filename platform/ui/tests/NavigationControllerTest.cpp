/*
 * Pushes and pops screens on a navigation controller and checks its bar, the layout of the
 * screens, their appearance calls and the tab bar around it. The fixture puts the controller into
 * the driver's window; the tests then change the stack directly or by taps and drags. Stack
 * changes show at once, but an animated slide ends only when the driver's time is advanced, so
 * tests do that before they check the final state. Appearance calls gather in a shared log, which
 * is cleared so that only the calls of interest remain.
 */
#include "platform/ui/NavigationController.h"

#include "ControllerTestSupport.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TabBarController.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

class NavigationControllerTest : public ControllerTest {
protected:
    // Lets the first appearance run its course and then clears the log, so a test sees only the
    // calls it causes itself.
    std::shared_ptr<NavigationController> showNav(const std::shared_ptr<ViewController>& root)
    {
        auto nav = NavigationController::create(root);
        driver->window().setRootViewController(nav);
        driver->runUntilIdle();
        log->clear();
        return nav;
    }
    // The root at the bottom of a navigation controller, in a tab bar controller.
    std::pair<std::shared_ptr<NavigationController>, std::shared_ptr<TabBarController>> showInTabBar(const std::shared_ptr<ViewController>& root)
    {
        auto nav = NavigationController::create(root);
        auto tab = TabBarController::create();
        tab->setViewControllers({ nav });
        driver->window().setRootViewController(tab);
        // Brings the layout up to date without clearing the log, so calls from the first
        // appearance may still be in it.
        driver->window().updateIfNeeded();
        return { nav, tab };
    }
};

}

TEST_F(NavigationControllerTest, TheBarShowsTheTopScreensTitleItemsAndBackButton)
{
    auto a = screen("A rather long screen title"), b = screen("Tovanique");
    auto nav = showNav(a);
    int saved = 0;
    // Set before the push, so the item is already there when the screen comes to the top. The
    // handler counts into a local variable, which outlives the tap below.
    b->navigationItem()->setRightBarButtonItem(
        BarButtonItem::createWithSystemItem(BarButtonSystemItem::Done, [&](BarButtonItem&) { ++saved; }));
    nav->pushViewController(b, false);
    driver->runUntilIdle();

    const auto& bar = nav->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), "Tovanique");
    EXPECT_TRUE(bar->isBackButtonShown());
    EXPECT_EQ(bar->backButton()->currentTitle(), "Back") << "a long previous title becomes Back";
    auto done = driver->findByText("Done");
    ASSERT_NE(done, nullptr);
    EXPECT_GT(driver->centerOf(*done).x, 300) << "right items sit at the right edge";
    driver->tap(*done);
    EXPECT_EQ(saved, 1);

    // Nothing runs between these changes and their checks, so the bar has to follow its item
    // immediately.
    b->navigationItem()->setHidesBackButton(true);
    EXPECT_FALSE(bar->isBackButtonShown());
    b->navigationItem()->setHidesBackButton(false);
    b->setTitle("Two");
    EXPECT_EQ(bar->titleLabel()->text(), "Two") << "the bar follows its items";

    driver->tap(*bar->backButton());
    // The back button pops with a slide; one second is enough for it to end.
    driver->advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(bar->titleLabel()->text(), "A rather long screen title");
    EXPECT_FALSE(bar->isBackButtonShown());
}

TEST_F(NavigationControllerTest, ContentStartsBelowTheBarsInItsSafeAreaOrInItsFrame)
{
    auto a = screen("A");
    auto nav = NavigationController::create(a);
    auto tab = TabBarController::create();
    tab->setViewControllers({ nav });
    driver->window().setRootViewController(tab);
    driver->window().updateIfNeeded();
    // Translucent bars: the view fills the screen; its safe area starts under the
    // status bar and the 44-point bar, and ends over the 49-point tab bar and the
    // home indicator.
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 390, 844));
    EXPECT_EQ(a->view()->safeAreaInsets(), (EdgeInsets { 47 + 44, 0, 34 + 49, 0 }));
    EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 0, 390, 91));

    nav->navigationBar()->setTranslucent(false);
    nav->view()->setNeedsLayout();
    driver->window().updateIfNeeded();
    EXPECT_EQ(a->view()->frame().minY(), 91) << "an opaque bar pushes the content down";
    // The content now starts at 91, below the status bar and the navigation bar, so nothing covers
    // its top any more.
    EXPECT_EQ(a->view()->safeAreaInsets().top, 0);

    nav->setNavigationBarHidden(true, true);
    driver->advance(1);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    // With the bar gone, only the 47 points of the status bar are left of the former 91.
    EXPECT_EQ(a->view()->safeAreaInsets().top, 47);
}

TEST_F(NavigationControllerTest, SeveralPushesWithOnlyTheLastAnimatedEndOnTheLast)
{
    auto a = screen("A"), b = screen("B"), c = screen("C"), d = screen("D");
    auto nav = showNav(a);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    nav->pushViewController(d, true);
    // The stack already holds all four screens while the last one is still sliding in.
    EXPECT_EQ(nav->viewControllers().size(), 4u);
    EXPECT_EQ(nav->topViewController(), d);
    EXPECT_TRUE(nav->isTransitioning());
    // Goes slightly past the duration so that the end of the slide is certainly reached.
    driver->advance(NavigationController::kTransitionDuration + 0.05);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_TRUE(d->isViewInWindow());
    EXPECT_FALSE(b->isViewInWindow() || c->isViewInWindow());
    EXPECT_EQ(d->appearanceState(), AppearanceState::Appeared);
    EXPECT_EQ(c->appearanceState(), AppearanceState::Disappeared);
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "C");

    // A change while a push slides finishes the slide first.
    nav->pushViewController(screen("E"), true);
    // Removes E, whose slide is still running, so D must be back in the window without any time
    // passing.
    nav->popViewController(false);
    EXPECT_EQ(nav->topViewController(), d);
    EXPECT_TRUE(d->isViewInWindow());
}

TEST_F(NavigationControllerTest, TheInteractivePopFollowsAnEdgeDrag)
{
    auto a = screen("A"), b = screen("B");
    auto nav = showNav(a);
    nav->pushViewController(b, false);
    log->clear();

    // Released short of half the width, slowly: the screen springs back.
    driver->drag({ 5, 400 }, { 80, 400 }, 1.0, 20);
    driver->advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    // The pop begins and is then taken back: both screens get their will call, then the opposite
    // one, and the did calls match where each ends up.
    EXPECT_EQ(take(), (CallLog { "B.willDisappear", "A.willAppear", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(b->removedForGood, 0);

    // A drag that does not start at the edge does nothing.
    driver->drag({ 100, 400 }, { 350, 400 }, 0.3, 10);
    driver->advance(1);
    EXPECT_EQ(nav->topViewController(), b);

    // Disabled, the gesture does nothing either.
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    driver->drag({ 5, 400 }, { 350, 400 }, 0.3, 10);
    driver->advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    // The recognizer must be on again for the drag that completes the pop.
    nav->interactivePopGestureRecognizer()->setEnabled(true);

    log->clear();
    // Moves 295 of 390 points, past the halfway mark, in 0.3 seconds, so the pop goes through and
    // B is removed.
    driver->drag({ 5, 400 }, { 300, 400 }, 0.3, 10);
    driver->advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(take(),
        (CallLog { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear", "B.removedForGood" }));
    // The slide moves screens by their transform, which has to be reset once it is over.
    EXPECT_TRUE(a->view()->transform() == AffineTransform::identity());
}

TEST_F(NavigationControllerTest, TheTabBarHidesWhileAPushedScreenAsksForIt)
{
    auto a = screen("A"), b = screen("B"), c = screen("C");
    // Set before the push, which is when the tab bar's visibility is decided.
    b->hidesBottomBarWhenPushed = true;
    auto [nav, tab] = showInTabBar(a);
    EXPECT_FALSE(tab->isTabBarHidden());
    nav->pushViewController(b, false);
    EXPECT_TRUE(tab->isTabBarHidden());
    nav->pushViewController(c, false);
    EXPECT_TRUE(tab->isTabBarHidden()) << "it stays hidden above the screen that asked";
    driver->window().updateIfNeeded();
    // Without the tab bar's 49 points, only the 34 of the home indicator remain.
    EXPECT_EQ(c->view()->safeAreaInsets().bottom, 34);
    // Takes B off the stack along with C, so no screen is left that asks for the bar to be hidden.
    nav->popToRootViewController(false);
    EXPECT_FALSE(tab->isTabBarHidden());
}

TEST_F(NavigationControllerTest, ScreensSlidingInAPushKeepTheSafeAreaOfTheirPlace)
{
    // A layout pass in the middle of the slide (here the tab bar hiding for the pushed
    // screen) lays both screens out at their full width, not at the part on screen.
    auto a = screen("A"), b = screen("B");
    b->hidesBottomBarWhenPushed = true;
    auto nav = showInTabBar(a).first;
    nav->pushViewController(b, true);
    driver->advance(NavigationController::kTransitionDuration / 2);
    driver->window().updateIfNeeded();
    // These two make sure that the layout pass really fell within the slide; with the screens at
    // rest the checks below would prove nothing.
    ASSERT_TRUE(nav->isTransitioning());
    ASSERT_FALSE(a->view()->transform() == AffineTransform::identity());
    for (const auto& slid : { a, b }) {
        SCOPED_TRACE(slid->title());
        const EdgeInsets insets = slid->view()->safeAreaInsets();
        // A screen that is shifted partly out of the window must not gain side insets for the part
        // that is off screen.
        EXPECT_EQ(insets.left, 0);
        EXPECT_EQ(insets.right, 0);
        EXPECT_EQ(insets.top, 47 + 44);
    }
}
