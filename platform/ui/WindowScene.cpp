/*
 * Keeps a scene's windows in step with its orientation: a change between portrait and landscape
 * resizes each live window through Window::transitionToFrame, then a notification goes out.
 * Windows are held weakly and enter and leave through Window::setWindowScene.
 */
#include "platform/ui/WindowScene.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tov {

std::shared_ptr<WindowScene> WindowScene::create()
{
    return std::shared_ptr<WindowScene>(new WindowScene());
}

static bool isLandscape(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

void WindowScene::setInterfaceOrientation(InterfaceOrientation orientation, bool animated)
{
    if (orientation == m_orientation)
        return;
    // Going from LandscapeLeft to LandscapeRight resizes nothing, yet the orientation is stored
    // and the notification still posted.
    const bool turn = isLandscape(orientation) != isLandscape(m_orientation);
    m_orientation = orientation;
    if (turn) {
        for (const auto& window : windows()) {
            const Rect f = window->frame();
            // Width and height swap around an unchanged origin, so 390 by 844 becomes 844 by 390.
            // The loop runs over a copy of strong pointers, so callbacks may change the scene's
            // list.
            window->transitionToFrame(Rect(f.origin, { f.height(), f.width() }), animated ? kRotationDuration : 0);
        }
    }
    // After the windows have turned, so that observers read the new sizes.
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationDidChangeStatusBarOrientationNotification);
}

std::vector<std::shared_ptr<Window>> WindowScene::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    for (const auto& weak : m_windows) {
        if (auto window = weak.lock())
            result.push_back(window);
    }
    return result;
}

std::shared_ptr<Window> WindowScene::keyWindow() const
{
    auto key = Application::shared().keyWindow();
    for (const auto& window : windows()) {
        if (window == key)
            return window;
    }
    return nullptr;
}

void WindowScene::addWindow(const std::shared_ptr<Window>& window)
{
    // Removing first prevents duplicates and also purges expired entries.
    removeWindow(window.get());
    m_windows.push_back(window);
}

void WindowScene::removeWindow(const Window* window)
{
    std::erase_if(m_windows, [window](const std::weak_ptr<Window>& weak) {
        auto w = weak.lock();
        return !w || w.get() == window;
    });
}

} // namespace tov
