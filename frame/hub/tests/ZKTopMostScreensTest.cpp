/*
 * Checks the static top-most lookups without going through the settings hub. The first test builds
 * one chain, a navigation controller, a full-screen screen and an alert, and asks again after it
 * has grown. The second compares the window, scene and orientation with those of the driver's own
 * window.
 */
#include "frame/hub/ZKTopMostScreens.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include <gtest/gtest.h>

namespace {

// A plain view controller is enough here. The title is only a label, as the checks compare
// pointers.
std::shared_ptr<tov::ViewController> screenNamed(const std::string& name)
{
    auto screen = tov::ViewController::create();
    screen->setTitle(name);
    return screen;
}

}

TEST(ZKTopMostScreens, AnAlertIsPassedOverAndAFullScreenPresentationEndsTheFullScreenWalk)
{
    tov::UITestDriver driver;
    auto a = screenNamed("A");
    auto navigation = tov::NavigationController::create(a);
    driver.window().setRootViewController(navigation);
    driver.runUntilIdle();
    EXPECT_EQ(ZKTopMostScreens::topMostController(), a);
    // With nothing presented the walks already differ: one goes into the navigation controller to
    // A, the other stays at the root.
    EXPECT_EQ(ZKTopMostScreens::topMostFullScreenViewController(), navigation);

    auto presented = screenNamed("P");
    presented->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    a->presentViewController(presented, false);
    // The presentation has to be finished before the alert is put on top of it.
    driver.advance(1);
    auto alert = tov::AlertController::create("", "m", tov::AlertControllerStyle::Alert);
    presented->presentViewController(alert, false);
    driver.advance(1);
    EXPECT_EQ(ZKTopMostScreens::topMostController(), presented) << "an alert is never the top-most screen";
    EXPECT_EQ(ZKTopMostScreens::topMostFullScreenViewController(), presented);
    // The alert is presented but does not count as a valid presented screen, and neither does
    // null, so a walk can test the end of a chain without a check of its own.
    EXPECT_FALSE(ZKTopMostScreens::isValidPresentedViewController(alert));
    EXPECT_FALSE(ZKTopMostScreens::isValidPresentedViewController(nullptr));
}

TEST(ZKTopMostScreens, TheWindowAndTheOrientationComeFromTheActiveScene)
{
    tov::UITestDriver driver;
    driver.window().setRootViewController(screenNamed("A"));
    driver.runUntilIdle();
    auto scene = driver.window().windowScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(ZKTopMostScreens::currentWindowScene(), scene);
    EXPECT_EQ(ZKTopMostScreens::currentWindow().get(), &driver.window());
    scene->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, false);
    // The orientation is answered as an integer, hence the cast of the enum value.
    EXPECT_EQ(ZKTopMostScreens::currentStatusBarOrientation(), static_cast<int64_t>(tov::InterfaceOrientation::LandscapeLeft));
}
