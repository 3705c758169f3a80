/*
 * Checks the hub's user-interface side against live controller trees: top-most lookups, tips,
 * waiting HUDs, alerts, and the window and its orientation. Each test makes a UITestDriver and
 * gives its window a root controller first, because the hub finds its answers from the window on
 * screen. The first test runs a table of trees and compares three different walks over each. The
 * others call one hub method and look at what was attached to which view, moving the driver's
 * clock where a presentation or a timeout needs it.
 */
#include "frame/hub/ZKSettingsConfig.h"

#include "frame/screen/ZKBaseViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {

// Stands for the platform's share sheet, which the top-most walks pass over.
class ShareSheet : public tov::ViewController {
public:
    static std::shared_ptr<ShareSheet> create() { return std::shared_ptr<ShareSheet>(new ShareSheet()); }
    // nameOf turns this answer into "share". The hub's walk stops at the screen below the sheet,
    // while the base screen's walk answers the sheet itself.
    bool isActivityViewController() const override { return true; }
};

// The name becomes both the title, which nameOf gives back, and the map key, by which the present
// step finds the screen. A second screen with the same name replaces the first in the map.
std::shared_ptr<tov::ViewController> named(std::map<std::string, std::shared_ptr<tov::ViewController>>& screens, const std::string& name)
{
    auto screen = ZKBaseViewController::create();
    screen->setTitle(name);
    screens[name] = screen;
    return screen;
}

// The alert and share checks come before the title, since the table's alerts have an empty title
// and would otherwise answer with their class name. Untitled navigation and tab bar controllers do
// answer with it, which explains names such as "NavigationController" in the table.
std::string nameOf(const std::shared_ptr<tov::ViewController>& controller)
{
    if (!controller)
        return "null";
    if (controller->isAlertController())
        return "alert";
    if (controller->isActivityViewController())
        return "share";
    return controller->title().empty() ? controller->className() : controller->title();
}

}

TEST(ZKSettingsConfigInterface, TopMostWalksOverControllerTrees)
{
    struct Case {
        // Names the tree in the failure output through SCOPED_TRACE.
        const char* tree;
        // Builds the tree and presents on it; answers the window root.
        std::function<std::shared_ptr<tov::ViewController>(std::map<std::string, std::shared_ptr<tov::ViewController>>&)> build;
        // After the root is in the window: what to present, on which screen.
        std::function<void(std::map<std::string, std::shared_ptr<tov::ViewController>>&)> present;
        // Expected names for the hub's walk, the base screen's walk and the full-screen walk. The
        // first two differ only where an alert or a share sheet lies on top.
        const char* hubTop;
        const char* baseTop;
        const char* fullScreenTop;
    };
    auto alert = [] { return tov::AlertController::create("", "m", tov::AlertControllerStyle::Alert); };
    // The full-screen walk does not go into containers: for a stack of A and B it answers the
    // navigation controller, where the other two answer B. It moves on to a presented screen such
    // as P, but not to an alert or a share sheet.
    const Case cases[] = {
        { "navigation stack", [](auto& s) { return tov::NavigationController::create(named(s, "A")); },
            [](auto& s) {
                // The build step has already stored "A". A name it did not store would make
                // operator[] insert a null pointer, which must not be dereferenced.
                std::dynamic_pointer_cast<tov::NavigationController>(s["A"]->navigationController())->pushViewController(named(s, "B"), false);
            },
            "B", "B", "NavigationController" },
        { "tab bar, second tab", [](auto& s) {
             auto tabs = tov::TabBarController::create();
             tabs->setViewControllers({ tov::NavigationController::create(named(s, "A")), named(s, "C") });
             // Index 1 selects C, so the walks must follow the selected tab and not the first one,
             // which holds A.
             tabs->setSelectedIndex(1);
             return std::static_pointer_cast<tov::ViewController>(tabs); },
            [](auto&) {}, "C", "C", "TabBarController" },
        { "alert over a navigation stack", [](auto& s) { return tov::NavigationController::create(named(s, "A")); },
            [alert](auto& s) { s["A"]->presentViewController(alert(), false); }, "A", "alert", "NavigationController" },
        { "alert over a presented screen over tabs", [](auto& s) {
             auto tabs = tov::TabBarController::create();
             tabs->setViewControllers({ tov::NavigationController::create(named(s, "A")) });
             tabs->setSelectedIndex(0);
             return std::static_pointer_cast<tov::ViewController>(tabs); },
            [alert](auto& s) {
                auto p = named(s, "P");
                p->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
                s["A"]->presentViewController(p, false);
                // The chain is now A, P, alert. The hub's walk ends at P and the base screen's at
                // the alert.
                p->presentViewController(alert(), false);
            },
            "P", "alert", "P" },
        { "share sheet over a screen", [](auto& s) { return named(s, "A"); },
            [](auto& s) { s["A"]->presentViewController(ShareSheet::create(), false); }, "A", "share", "A" },
        { "presented navigation controller", [](auto& s) { return named(s, "A"); },
            [](auto& s) { s["A"]->presentViewController(tov::NavigationController::create(named(s, "Q")), false); }, "Q", "Q",
            "NavigationController" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        std::map<std::string, std::shared_ptr<tov::ViewController>> screens;
        // A new driver for each case keeps one tree's presentations out of the next. It is
        // declared after the map and so destroyed first, while the map still holds the screens.
        tov::UITestDriver driver;
        driver.window().setRootViewController(c.build(screens));
        driver.runUntilIdle();
        c.present(screens);
        driver.advance(1);
        auto hub = ZKSettingsConfig::shareInstance();
        // Any screen will do, as the base screen's walk starts at the window's root and not at the
        // screen itself. The cast holds because named() stores nothing but ZKBaseViewController
        // objects.
        auto anyScreen = std::static_pointer_cast<ZKBaseViewController>(screens.begin()->second);
        EXPECT_EQ(nameOf(hub->topMostController()), c.hubTop);
        EXPECT_EQ(nameOf(anyScreen->topMostController()), c.baseTop);
        EXPECT_EQ(nameOf(hub->topMostFullScreenViewController()), c.fullScreenTop);
    }
    EXPECT_FALSE(ZKSettingsConfig::isValidPresentedViewController(nullptr));
}

TEST(ZKSettingsConfigInterface, TheTipFollowsThePresentedChainAndLastsTwoAndAHalfSeconds)
{
    tov::UITestDriver driver;
    auto root = tov::NavigationController::create(ZKBaseViewController::create());
    driver.window().setRootViewController(root);
    auto alert = tov::AlertController::create("", "An alert", tov::AlertControllerStyle::Alert);
    root->presentViewController(alert, false);
    driver.advance(1);
    auto hub = ZKSettingsConfig::shareInstance();
    hub->showTipViewWithMessage("Saved");
    // The tip sits on the alert's view, at the end of the presented chain, although
    // topMostController() passes over that same alert.
    auto hud = tov::ProgressHUD::HUDForView(*alert->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), tov::ProgressHUDMode::Text);
    EXPECT_EQ(hud->detailsLabel()->text(), "Saved");
    EXPECT_EQ(hud->contentColor(), tov::Color::black());
    EXPECT_EQ(hub->topMostController(), root->topViewController());
    // At 2.4 s the tip is still up. The next 0.5 s reach 2.9 s, which leaves 0.4 s after the 2.5 s
    // limit for it to leave its superview.
    driver.advance(2.4);
    EXPECT_TRUE(hud->isShowing());
    driver.advance(0.5);
    EXPECT_FALSE(hud->superview());
}

TEST(ZKSettingsConfigInterface, ASecondWaitingHUDReplacesTheFirstAtOnce)
{
    tov::UITestDriver driver;
    auto root = ZKBaseViewController::create();
    driver.window().setRootViewController(root);
    auto hub = ZKSettingsConfig::shareInstance();
    hub->showWaitingViewWithMessage("Loading");
    auto first = hub->waitingView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode(), tov::ProgressHUDMode::Indeterminate);
    EXPECT_EQ(first->label()->text(), "Loading");
    hub->showWaitingViewWithMessage("Saving");
    auto second = hub->waitingView();
    EXPECT_NE(first, second);
    // The clock has not moved since the second call, so the first HUD must be taken off within
    // that call and not fade out later.
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(tov::ProgressHUD::HUDForView(*root->view()), second);
    // Dismissing also works at once: both the hub's pointer and the view's place in the tree are
    // gone without a turn of the loop.
    hub->dismissWaitingView();
    EXPECT_FALSE(hub->waitingView());
    EXPECT_FALSE(second->superview());
}

TEST(ZKSettingsConfigInterface, AnAlertWithOneOKButtonComesFromTheTopMostScreen)
{
    tov::UITestDriver driver;
    auto screen = ZKBaseViewController::create();
    driver.window().setRootViewController(tov::NavigationController::create(screen));
    auto hub = ZKSettingsConfig::shareInstance();
    hub->showAlertViewWithMessage("Not enough space");
    driver.advance(1);
    // The alert must be presented by the screen inside the navigation controller, as that is the
    // top-most one.
    auto alert = std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->title().empty());
    EXPECT_EQ(alert->message(), "Not enough space");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), tov::AlertActionStyle::Cancel);
}

TEST(ZKSettingsConfigInterface, WindowAndOrientationAnswerFromAnyThread)
{
    tov::UITestDriver driver;
    driver.window().setRootViewController(ZKBaseViewController::create());
    auto hub = ZKSettingsConfig::shareInstance();
    auto scene = driver.window().windowScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(hub->unsafe_currentWindowScene(), scene);
    EXPECT_EQ(hub->currentWindow().get(), &driver.window());
    scene->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeRight, false);
    // The worker sets done last, after both results are written. The main thread reads those plain
    // variables only after join(), so they need no lock.
    std::atomic<bool> done { false };
    std::shared_ptr<tov::Window> fromWorker;
    int64_t orientation = 0;
    std::thread worker([&] {
        fromWorker = hub->currentWindow();
        orientation = hub->currentStatusBarOrientation();
        done = true;
    });
    // The main loop keeps turning while the worker waits for its answers. Joining first would
    // block the main thread, and a lookup that needs it could then never finish.
    EXPECT_TRUE(tov::test::runMainUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(fromWorker.get(), &driver.window());
    // The orientation comes back as a plain number; 3 is expected for LandscapeRight.
    EXPECT_EQ(orientation, 3);
}
