/*
 * Runs two searches for the topmost screen over the same small trees and compares their answers.
 * One follows presented screens before containers; the other goes down through containers first
 * and asks a predicate whether a presented screen counts. They part only where an alert covers a
 * navigation stack.
 */
#include "platform/ui/ViewControllerHierarchy.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(ViewControllerHierarchy, TheTwoWalksDifferOnlyInWhatTheyFollowFirst)
{
    struct Case {
        const char* tree;
        // Answers the window root, and after it is shown presents on the tree.
        std::function<std::shared_ptr<ViewController>(std::map<std::string, std::shared_ptr<ViewController>>&)> build;
        std::function<void(std::map<std::string, std::shared_ptr<ViewController>>&)> present;
        const char* presentedFirst;
        const char* containersFirst;
    };
    // Files each screen under its name, so the table can state its expected answers as plain
    // strings.
    auto named = [](auto& screens, const std::string& name) {
        auto screen = ViewController::create();
        screens[name] = screen;
        return screen;
    };
    const Case cases[] = {
        { "alert over a navigation stack", [&](auto& s) { return NavigationController::create(named(s, "A")); },
            [](auto& s) { s["A"]->presentViewController(s["alert"] = AlertController::create("", "m", AlertControllerStyle::Alert), false); },
            "alert", "A" },
        { "screen over the selected tab", [&](auto& s) {
             auto tabs = TabBarController::create();
             // C is the selected tab and P is presented from it, so both walks end at P whichever
             // way they go first.
             tabs->setViewControllers({ named(s, "A"), named(s, "C") });
             tabs->setSelectedIndex(1);
             return std::static_pointer_cast<ViewController>(tabs); },
            [&](auto& s) { s["C"]->presentViewController(named(s, "P"), false); }, "P", "P" },
        { "a lone screen", [&](auto& s) { return named(s, "A"); }, [](auto&) {}, "A", "A" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        std::map<std::string, std::shared_ptr<ViewController>> screens;
        UITestDriver driver;
        auto root = c.build(screens);
        driver.window().setRootViewController(root);
        driver.runUntilIdle();
        c.present(screens);
        driver.advance(1);
        // The predicate may be handed null, so that is tested before the alert check. Rejecting
        // the alert makes the second walk answer A.
        auto notAlerts = [](const std::shared_ptr<ViewController>& presented) { return presented && !presented->isAlertController(); };
        // The table's names must be ones that build or present filed: operator[] answers an
        // unknown name with a null entry.
        EXPECT_EQ(ViewControllerHierarchy::topMostPresentedFirst(root), screens[c.presentedFirst]);
        EXPECT_EQ(ViewControllerHierarchy::topMostContainersFirst(root, notAlerts), screens[c.containersFirst]);
    }
    EXPECT_EQ(ViewControllerHierarchy::topMostPresentedFirst(nullptr), nullptr);
}
