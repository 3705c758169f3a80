/*
 * Checks what view controllers are told, and in which order, as they are pushed, presented,
 * dismissed, resized and closed. Screens made by the fixture write their calls to a shared log,
 * which tests clear after the setup so that it holds only the step under test. Animated changes
 * are checked twice: straight after the call, when the final calls are still due, and again once
 * the driver's time has moved on. The later tests cover presentation through containers, the
 * removed-for-good hook, traits, status bar wishes, scenes and the window's end.
 */
#include "platform/ui/ViewController.h"

#include "ControllerTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WindowScene.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace tov::test;

namespace {

class ViewControllerTest : public ControllerTest {
protected:
    // A fresh window for each case of a table.
    void restart()
    {
        // The old driver goes before the application is reset and the new one is made after it, so
        // no window spans the reset. The log is cleared last, to drop calls made while the old
        // screens were taken down.
        driver.reset();
        Application::shared().reset();
        driver = std::make_unique<UITestDriver>();
        log->clear();
    }
    void show(const std::shared_ptr<ViewController>& root)
    {
        driver->window().setRootViewController(root);
        // Lets the root finish appearing before the log is cleared; otherwise its first appearance
        // calls would mix with those of the step under test.
        driver->runUntilIdle();
        log->clear();
    }
};

}

TEST_F(ViewControllerTest, LifeCycleCallsComeInThePlatformsOrder)
{
    enum Root { Plain,
        Nav,
        Tabs };
    struct Case {
        const char* name;
        Root root;
        std::function<void()> act;
        CallLog expected;
        bool animated;
    };
    std::shared_ptr<RecordingController> a, b, c;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<TabBarController> tab;
    // Screens are made anew for each case because a view loads once: a reused B would not log
    // didLoad again, and its removal would already have happened.
    auto fresh = [&] {
        restart();
        a = screen("A");
        b = screen("B");
        c = screen("C");
    };
    // The will calls come first and the did calls after, each time with the leaving screen ahead
    // of the arriving one. Push, full-screen presentation and tab switch share this order; B loads
    // just before it is first needed.
    const CallLog pushOrder { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" };
    // The same pairing in reverse, used by pop and by full-screen dismissal. The removal hook
    // comes last, after A is fully back.
    const CallLog popOrder { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear", "B.removedForGood" };
    // The actions capture the controllers by reference, so the table can be built before any
    // exist; each action sees those made for its own case.
    std::vector<Case> cases {
        { "push", Nav, [&] { nav->pushViewController(b, false); }, pushOrder, false },
        { "animated push", Nav, [&] { nav->pushViewController(b, true); }, pushOrder, true },
        { "pop", Nav,
            [&] {
                // The push is only preparation: it runs without animation and its calls are
                // cleared, leaving those of the pop.
                nav->pushViewController(b, false);
                log->clear();
                nav->popViewController(true);
            },
            popOrder, true },
        { "present full screen", Plain,
            [&] {
                b->modalPresentationStyle = ModalPresentationStyle::FullScreen;
                a->presentViewController(b, true);
            },
            pushOrder, true },
        { "present a sheet leaves the presenter on screen", Plain,
            [&] {
                b->modalPresentationStyle = ModalPresentationStyle::PageSheet;
                a->presentViewController(b, true);
            },
            { "B.didLoad", "B.willAppear", "B.didAppear" }, true },
        { "dismiss full screen", Plain,
            [&] {
                b->modalPresentationStyle = ModalPresentationStyle::FullScreen;
                a->presentViewController(b, false);
                log->clear();
                // B presents nothing itself, so the dismissal applies to B and returns to A.
                b->dismissViewController(true);
            },
            popOrder, true },
        { "dismiss a chain of two", Plain,
            [&] {
                b->modalPresentationStyle = ModalPresentationStyle::FullScreen;
                c->modalPresentationStyle = ModalPresentationStyle::FullScreen;
                a->presentViewController(b, false);
                b->presentViewController(c, false);
                log->clear();
                // Dismissing from A takes down B and C in one transition. B was already off screen
                // under C, so it logs no disappearing, only its removal, which comes before C's.
                a->dismissViewController(true);
            },
            { "C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear", "B.removedForGood",
                "C.removedForGood" },
            true },
        { "tab switch", Tabs,
            [&] { tab->setSelectedIndex(1); },
            pushOrder, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        if (test.root == Tabs) {
            tab = TabBarController::create();
            // Each tab has its own navigation controller, so the calls must pass through two
            // containers. B loads only when its tab is selected, which is why the switch can
            // expect didLoad.
            tab->setViewControllers({ NavigationController::create(a), NavigationController::create(b) });
            show(tab);
        } else if (test.root == Nav) {
            nav = NavigationController::create(a);
            show(nav);
        } else {
            show(a);
        }
        test.act();
        if (test.animated) {
            // Fewer entries than expected means that some calls are still waiting for the
            // animation. Without this check, a change that ignored its animated flag would pass.
            EXPECT_LT(log->size(), test.expected.size()) << "an animated change ends with its animation";
            driver->advance(1);
        }
        EXPECT_EQ(take(), test.expected);
    }
}

TEST_F(ViewControllerTest, AScreenPresentedFromAChildShowsAsTheRootsPresentedScreen)
{
    auto a = screen("A"), b = screen("B");
    auto nav = NavigationController::create(a);
    auto tab = TabBarController::create();
    tab->setViewControllers({ nav });
    driver->window().setRootViewController(tab);
    log->clear();

    b->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    // A sits inside a navigation controller inside a tab bar controller, so the presentation is
    // carried by the tab bar controller. That is what B names as its presenter below.
    a->presentViewController(b, false);
    EXPECT_EQ(take(), (CallLog { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(tab->presentedViewController(), b);
    EXPECT_EQ(a->presentedViewController(), b) << "a child answers for its outermost ancestor";
    EXPECT_EQ(b->presentingViewController(), tab);
    EXPECT_FALSE(a->isViewInWindow()) << "a full-screen presentation takes the presenter out of the window";

    // A second presentation from the same context is refused; one from the presented
    // screen goes on top of it.
    auto c = screen("C");
    a->presentViewController(c, false);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    b->presentViewController(c, false);
    EXPECT_EQ(c->presentingViewController(), b);

    // Called from the child at the bottom, this takes down B together with C on top of it and puts
    // A back in the window.
    a->dismissViewController(false);
    EXPECT_EQ(tab->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_TRUE(a->isViewInWindow());
}

TEST_F(ViewControllerTest, TheRemovedForGoodHookRunsOnceWhenAScreenLeavesAndNeverWhenCovered)
{
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = NavigationController::create(a);
    driver->window().setRootViewController(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, true);
    driver->advance(1);
    EXPECT_EQ(a->removedForGood + b->removedForGood, 0) << "covered screens stay";

    // Popped screens go once, even while something else still holds them.
    auto popped = nav->popToRootViewController(true);
    EXPECT_EQ(b->removedForGood + c->removedForGood, 0) << "not before the transition ends";
    driver->advance(1);
    EXPECT_EQ(b->removedForGood, 1);
    EXPECT_EQ(c->removedForGood, 1);
    // The root is already on top, so there is nothing to pop and the count must stay at 1.
    nav->popToRootViewController(false);
    EXPECT_EQ(b->removedForGood, 1);

    // A full-screen cover is no removal; dismissing a presented navigation controller
    // with a screen on top of it removes each screen of the chain once.
    auto x = screen("X"), y = screen("Y"), z = screen("Z");
    auto presentedNav = NavigationController::create(x);
    presentedNav->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    a->presentViewController(presentedNav, false);
    presentedNav->pushViewController(y, false);
    y->presentViewController(z, false);
    EXPECT_EQ(a->removedForGood, 0);
    y->dismissViewController(false);
    EXPECT_EQ(z->removedForGood, 1) << "dismissing from the presenter's child removes what it presents";
    EXPECT_EQ(x->removedForGood + y->removedForGood, 0);
    // The variable z now stands for a new screen with its own count, so the 1 expected below
    // belongs to Z2 and not to the Z dismissed before.
    y->presentViewController(z = screen("Z2"), false);
    // From the covered root, this removes the presented navigation controller with X and Y on its
    // stack and Z2 on top.
    a->dismissViewController(true);
    driver->advance(1);
    EXPECT_EQ(x->removedForGood, 1);
    EXPECT_EQ(y->removedForGood, 1);
    EXPECT_EQ(z->removedForGood, 1);
    EXPECT_EQ(a->removedForGood, 0);

    // Replacing the window's root removes the old one with its children.
    driver->window().setRootViewController(ViewController::create());
    EXPECT_EQ(a->removedForGood, 1);
}

TEST_F(ViewControllerTest, ResizingTheWindowTellsTheVisibleScreensTheNewSize)
{
    auto a1 = screen("A1"), a2 = screen("A2"), b1 = screen("B1"), sheet = screen("Sheet");
    auto navA = NavigationController::create(a1);
    auto tab = TabBarController::create();
    tab->setViewControllers({ navA, NavigationController::create(b1) });
    driver->window().setRootViewController(tab);
    navA->pushViewController(a2, false);
    sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    a2->presentViewController(sheet, false);
    // Forgets any sizes heard during the setup, so the comparison below sees only this resize.
    a2->transitionSizes.clear();

    driver->window().setFrame(Rect(0, 0, 844, 390));
    EXPECT_EQ(a2->transitionSizes, (std::vector<Size> { { 844, 390 } }));
    ASSERT_EQ(sheet->transitionSizes.size(), 1u);
    // Only the sheet's width is compared with the window's; its height is left open.
    EXPECT_EQ(sheet->transitionSizes[0].width, 844);
    EXPECT_TRUE(a1->transitionSizes.empty()) << "a covered screen hears nothing";
    EXPECT_TRUE(b1->transitionSizes.empty()) << "nor does another tab";
    EXPECT_EQ(sheet->view()->frame().width(), 844);
    ASSERT_FALSE(a2->traitChanges.empty()) << "landscape on a phone is compact in height";
    EXPECT_EQ(a2->traitCollection().verticalSizeClass, UserInterfaceSizeClass::Compact);

    bool alongside = false, completed = false;
    // A turn of the scene animates: alongside animations join the window's, and the
    // completions run when it ends.
    class Coordinated : public ViewController {
    public:
        bool* alongside;
        bool* completed;
        void viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) override
        {
            ViewController::viewWillTransitionToSize(size, coordinator);
            coordinator.animateAlongsideTransition([this] { *alongside = true; }, [this] { *completed = true; });
        }
    };
    // Built with new because the inherited create would make a plain ViewController without the
    // override.
    auto root = std::shared_ptr<Coordinated>(new Coordinated());
    root->alongside = &alongside;
    root->completed = &completed;
    driver->window().setRootViewController(root);
    driver->window().setFrame(Rect(0, 0, 390, 844));
    // The resize back to portrait may set the flags as well, so they are cleared before the turn
    // that is being tested.
    alongside = completed = false;
    driver->window().windowScene()->setInterfaceOrientation(InterfaceOrientation::LandscapeLeft, true);
    // The alongside block runs during the call, as its changes must join the window's animation,
    // while the completion waits for the end.
    EXPECT_TRUE(alongside);
    EXPECT_FALSE(completed);
    driver->advance(1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(driver->window().bounds().size, (Size { 844, 390 }));
}

TEST_F(ViewControllerTest, LayoutTraitAndMemoryCallsReachTheRightScreens)
{
    auto a = screen("A"), b = screen("B");
    auto nav = NavigationController::create(a);
    driver->window().setRootViewController(nav);
    driver->runUntilIdle();
    log->clear();

    // Layout calls are logged only for a screen that asks for it, which keeps them out of the
    // exact logs elsewhere.
    a->logLayout = true;
    a->view()->setNeedsLayout();
    driver->window().updateIfNeeded();
    EXPECT_EQ(take(), (CallLog { "A.willLayout", "A.didLayout" }));

    // A size-class override reaches the screen and its descendants, once per change.
    nav->setTraitOverrides({ UserInterfaceSizeClass::Compact });
    EXPECT_TRUE(a->traitChanges.empty()) << "a phone is compact already";
    // The tablet is configured before the second driver is made, so that its window starts out
    // regular in width and the compact override is a real change.
    Screen::main().configure(Screen::tablet());
    auto tabletDriver = std::make_unique<UITestDriver>();
    auto c = screen("C");
    auto tabletNav = NavigationController::create(c);
    tabletDriver->window().setRootViewController(tabletNav);
    EXPECT_EQ(c->traitCollection().horizontalSizeClass, UserInterfaceSizeClass::Regular);
    tabletNav->setTraitOverrides({ UserInterfaceSizeClass::Compact });
    ASSERT_EQ(c->traitChanges.size(), 1u);
    // The entry holds the traits from before the change: Regular is recorded while the current
    // collection already says Compact. Setting the same override again adds no entry.
    EXPECT_EQ(c->traitChanges[0].horizontalSizeClass, UserInterfaceSizeClass::Regular);
    EXPECT_EQ(c->traitCollection().horizontalSizeClass, UserInterfaceSizeClass::Compact);
    tabletNav->setTraitOverrides({ UserInterfaceSizeClass::Compact });
    EXPECT_EQ(c->traitChanges.size(), 1u);

    // Dark mode from the host reaches every screen.
    TraitCollection dark = driver->window().traitCollection();
    dark.style = UserInterfaceStyle::Dark;
    driver->window().setTraitCollection(dark);
    // A count of 1 also confirms that the compact override on the phone told A nothing. The
    // recorded style is Light, the one being left.
    ASSERT_EQ(a->traitChanges.size(), 1u);
    EXPECT_EQ(a->traitChanges[0].style, UserInterfaceStyle::Light);

    // Memory warnings go to every child, shown or not, and to presented screens.
    nav->pushViewController(b, false);
    // A is covered by B at this point, and still has to hear the warning once.
    nav->didReceiveMemoryWarning();
    EXPECT_EQ(a->memoryWarnings, 1);
    EXPECT_EQ(b->memoryWarnings, 1);
}

TEST_F(ViewControllerTest, StatusBarWishesFollowTheChildThatDecides)
{
    class Light : public ViewController {
    public:
        StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
        bool prefersStatusBarHidden() const override { return true; }
    };
    // Names the selected tab for the style alone. The style therefore travels from the tab bar
    // controller through the navigation controller to the top screen, while the hidden wish is
    // answered by the tab bar controller itself.
    class Root : public TabBarController {
    public:
        std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override
        {
            return selectedViewController();
        }
    };
    auto tab = std::shared_ptr<Root>(new Root());
    auto top = std::shared_ptr<Light>(new Light());
    tab->setViewControllers({ NavigationController::create(top) });
    EXPECT_EQ(tab->resolvedStatusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_FALSE(tab->resolvedStatusBarHidden()) << "the tab bar controller forwards only the style";
    EXPECT_TRUE(tab->selectedViewController()->resolvedStatusBarHidden());
}

TEST_F(ViewControllerTest, ScenesFollowTheApplicationAndListTheirWindows)
{
    auto& app = Application::shared();
    auto scene = driver->window().windowScene();
    ASSERT_NE(scene, nullptr) << "a key window joins a scene";
    EXPECT_EQ(scene->keyWindow().get(), &driver->window());
    EXPECT_EQ(app.windows().size(), 1u);
    driver->launch();
    driver->becomeActive();
    EXPECT_EQ(scene->activationState(), SceneActivationState::ForegroundActive);
    driver->enterBackground();
    EXPECT_EQ(scene->activationState(), SceneActivationState::Background);

    auto second = WindowScene::create();
    app.connectScene(second);
    EXPECT_EQ(second->activationState(), SceneActivationState::Background) << "a new scene takes the app's state";
    auto other = Window::create();
    // Joining a scene is enough for the application to list the window, but does not make it key,
    // so the second scene has no key window.
    other->setWindowScene(second);
    EXPECT_EQ(app.windows().size(), 2u);
    EXPECT_EQ(second->keyWindow(), nullptr);
    // Activating one scene must leave the other where it was, in the background.
    second->setActivationState(SceneActivationState::ForegroundActive);
    EXPECT_EQ(scene->activationState(), SceneActivationState::Background);
}

// Closing the window at the app's end: what the root presents goes first (even in the
// middle of its transition), the root reappears for an instant and then leaves for
// good with every screen, and the window stops being the key window. Nothing is left
// holding a screen.
TEST_F(ViewControllerTest, ClosingTheWindowTakesEveryScreenDownInOrder)
{
    auto a = screen("A"), p = screen("P"), q = screen("Q");
    auto nav = NavigationController::create(a);
    show(nav);
    // A full-screen cover, as an interstitial is: the screen under it reappears.
    p->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    nav->presentViewController(p, false);
    // Presented with animation and not advanced, so the close below meets a transition that is
    // still running.
    p->presentViewController(q, true); // still sliding in
    log->clear();
    // The test gives up its own references and watches through weak ones; a screen still alive
    // after the close is then held by something else.
    std::weak_ptr<ViewController> weakA = a, weakP = p, weakQ = q, weakNav = nav;
    a.reset();
    p.reset();
    q.reset();
    nav.reset();

    // A strong reference keeps the window alive through its own close and for the checks that
    // follow.
    auto window = std::static_pointer_cast<Window>(driver->window().shared_from_this());
    ASSERT_EQ(Application::shared().keyWindow(), window);
    window->close();
    // Q's interrupted arrival is completed first, so its didAppear precedes its leaving. P logs
    // disappearing too, as Q had not taken it off screen. A then returns fully before P and Q are
    // removed, and only afterwards leaves itself.
    EXPECT_EQ(*log, (CallLog { "Q.didAppear", "Q.willDisappear", "P.willDisappear", "A.willAppear", "Q.didDisappear", "P.didDisappear", "A.didAppear", "P.removedForGood", "Q.removedForGood", "A.willDisappear", "A.didDisappear", "A.removedForGood" }));
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
    EXPECT_TRUE(weakA.expired() && weakP.expired() && weakQ.expired() && weakNav.expired()) << "no screen outlives the window's end";
}
