#pragma once

// Where code without a screen at hand finds one: the top-most screen and the top-most
// full-screen one, walked from the window root, and the current window, scene and
// status-bar orientation. The walks and the unsafe_ forms are main-thread calls; the
// plain window, scene and orientation forms may be called from any thread: off the
// main thread they wait for it synchronously (never while main waits for the caller).
// Stateless.

#include <cstdint>
#include <memory>

namespace tov {
class ViewController;
class Window;
class WindowScene;
}

class ZKTopMostScreens {
public:
    // From the window root: a navigation controller's top, a tab bar's selected screen,
    // else a presented screen that is neither an alert nor a share sheet, until none
    // applies.
    static std::shared_ptr<tov::ViewController> topMostController();
    // The window root, or the last valid screen of the chain presented from it.
    static std::shared_ptr<tov::ViewController> topMostFullScreenViewController();
    // False for null, alerts and share sheets.
    static bool isValidPresentedViewController(const std::shared_ptr<tov::ViewController>& controller);

    // The foreground-active scene's key window, else the application's first window.
    static std::shared_ptr<tov::Window> currentWindow();
    static std::shared_ptr<tov::Window> unsafe_currentWindow();
    // The foreground-active scene, else the first connected one.
    static std::shared_ptr<tov::WindowScene> currentWindowScene();
    static std::shared_ptr<tov::WindowScene> unsafe_currentWindowScene();
    // The platform's orientation number (3 and 4 are landscape): the scene's, else the
    // application's status bar's.
    static int64_t currentStatusBarOrientation();
    static int64_t unsafe_currentStatusBarOrientation();
};
