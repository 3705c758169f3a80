/*
 * Finds the current screen, window, scene and orientation by asking the application and the window
 * root afresh on each call. Window and orientation both start from the scene lookup and fall back
 * to application-wide values when no scene is connected. The plain forms run their unsafe_ twins
 * on the main thread and hand the result back, so the choice of scene or window is made in the
 * unsafe_ forms alone.
 */
#include "frame/hub/ZKTopMostScreens.h"

#include "frame/base/ZKObjectDispatch.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerHierarchy.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

bool ZKTopMostScreens::isValidPresentedViewController(const std::shared_ptr<tov::ViewController>& controller)
{
    // The null test comes first, so the walks can pass in the result of presentedViewController()
    // unchecked.
    return controller && !controller->isAlertController() && !controller->isActivityViewController();
}

std::shared_ptr<tov::ViewController> ZKTopMostScreens::topMostController()
{
    TOV_ASSERT_MAIN_THREAD("ZKTopMostScreens::topMostController");
    return tov::ViewControllerHierarchy::topMostContainersFirst(ZKWindowRoot::rootViewController(), isValidPresentedViewController);
}

std::shared_ptr<tov::ViewController> ZKTopMostScreens::topMostFullScreenViewController()
{
    TOV_ASSERT_MAIN_THREAD("ZKTopMostScreens::topMostFullScreenViewController");
    auto current = ZKWindowRoot::rootViewController();
    // Stops at the first presented screen that is not valid, without looking past it. If the root
    // presents A and A presents an alert, the result is A. A null root skips the loop and gives
    // null.
    while (current) {
        auto presented = current->presentedViewController();
        if (!isValidPresentedViewController(presented))
            break;
        current = presented;
    }
    return current;
}

std::shared_ptr<tov::Window> ZKTopMostScreens::currentWindow()
{
    std::shared_ptr<tov::Window> window;
    // The block writes to a local variable by reference, which holds only because the dispatch
    // returns after the block has run. An asynchronous dispatch would write to a dead variable.
    ZKObjectDispatch::dispatch_main_sync_safe([&] { window = unsafe_currentWindow(); });
    return window;
}

std::shared_ptr<tov::Window> ZKTopMostScreens::unsafe_currentWindow()
{
    TOV_ASSERT_MAIN_THREAD("ZKTopMostScreens::unsafe_currentWindow");
    // Once there is a scene, its key window is the answer even if that is null. The application's
    // window list is consulted only when no scene is connected.
    if (auto scene = unsafe_currentWindowScene())
        return scene->keyWindow();
    auto windows = tov::Application::shared().windows();
    return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<tov::WindowScene> ZKTopMostScreens::currentWindowScene()
{
    std::shared_ptr<tov::WindowScene> scene;
    ZKObjectDispatch::dispatch_main_sync_safe([&] { scene = unsafe_currentWindowScene(); });
    return scene;
}

std::shared_ptr<tov::WindowScene> ZKTopMostScreens::unsafe_currentWindowScene()
{
    TOV_ASSERT_MAIN_THREAD("ZKTopMostScreens::unsafe_currentWindowScene");
    const auto& scenes = tov::Application::shared().connectedScenes();
    // The first foreground-active scene in the list wins. With none active, for example while the
    // app is in the background, the first connected scene stands in.
    for (const auto& scene : scenes) {
        if (scene->activationState() == tov::SceneActivationState::ForegroundActive)
            return scene;
    }
    return scenes.empty() ? nullptr : scenes.front();
}

int64_t ZKTopMostScreens::currentStatusBarOrientation()
{
    int64_t orientation = 0;
    ZKObjectDispatch::dispatch_main_sync_safe([&] { orientation = unsafe_currentStatusBarOrientation(); });
    return orientation;
}

int64_t ZKTopMostScreens::unsafe_currentStatusBarOrientation()
{
    TOV_ASSERT_MAIN_THREAD("ZKTopMostScreens::unsafe_currentStatusBarOrientation");
    // The scene's own orientation takes precedence, and the application's status bar value serves
    // only when no scene is connected.
    if (auto scene = unsafe_currentWindowScene())
        return static_cast<int64_t>(scene->interfaceOrientation());
    return static_cast<int64_t>(tov::Application::shared().statusBarOrientation);
}
