/*
 * Keeps the life-cycle state and passes each accepted change on in a fixed order: the new state is
 * stored, connected scenes are moved to match, the delegate is called, then the notification is
 * posted. Events that don't fit the current state return early, so hosts may report them
 * repeatedly. The same object tracks the key window, a weak list of windows and the scenes it
 * holds, and a memory warning travels through those windows to their root screens.
 */
#include "platform/ui/Application.h"

#include "platform/ui/BackingStoreCache.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include <algorithm>

namespace tov {

Application& Application::shared()
{
    static Application application;
    return application;
}

void Application::launch()
{
    if (m_state != ApplicationState::NotRunning)
        return;
    m_state = ApplicationState::Inactive;
    updateSceneStates();
    if (auto d = delegate())
        d->applicationDidFinishLaunching();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationDidFinishLaunchingNotification);
}

void Application::becomeActive()
{
    // Coming from the background takes two steps, Background to Inactive to Active, so the
    // delegate hears will-enter-foreground before did-become-active. An application that isn't
    // running stops at the next check.
    if (m_state == ApplicationState::Background)
        enterForeground();
    if (m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Active;
    updateSceneStates();
    if (auto d = delegate())
        d->applicationDidBecomeActive();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    m_state = ApplicationState::Inactive;
    updateSceneStates();
    if (auto d = delegate())
        d->applicationWillResignActive();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationWillResignActiveNotification);
}

void Application::enterBackground()
{
    // An active application resigns first, so the delegate hears both changes in order. The state
    // is read again afterwards: when not running or already in the background, nothing more
    // happens.
    resignActive();
    if (m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Background;
    updateSceneStates();
    if (auto d = delegate())
        d->applicationDidEnterBackground();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    updateSceneStates();
    if (auto d = delegate())
        d->applicationWillEnterForeground();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationWillEnterForegroundNotification);
}

void Application::terminate()
{
    if (m_state == ApplicationState::NotRunning)
        return;
    m_state = ApplicationState::NotRunning;
    updateSceneStates();
    if (auto d = delegate())
        d->applicationWillTerminate();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationWillTerminateNotification);
}

void Application::didReceiveMemoryWarning()
{
    BackingStoreCache::shared().purge();
    if (auto d = delegate())
        d->applicationDidReceiveMemoryWarning();
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationDidReceiveMemoryWarningNotification);
    // windows() returns a new vector of strong pointers, so the windows stay alive and the loop is
    // undisturbed if a screen changes the window list meanwhile.
    for (const auto& window : windows()) {
        if (auto root = window->rootViewController())
            root->didReceiveMemoryWarning();
    }
}

void Application::setKeyWindow(std::shared_ptr<Window> window)
{
    // The key window is held strongly, unlike the entries in the window list. Null clears it but
    // leaves that list alone.
    m_keyWindow = std::move(window);
    if (m_keyWindow)
        addWindow(m_keyWindow);
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    for (const auto& weak : m_windows) {
        if (auto window = weak.lock())
            result.push_back(window);
    }
    return result;
}

void Application::addWindow(const std::shared_ptr<Window>& window)
{
    // Dead entries are dropped here, not when a window goes away, which is why windows() has to
    // skip them too. A window already listed keeps its place.
    std::erase_if(m_windows, [](const std::weak_ptr<Window>& weak) { return weak.expired(); });
    for (const auto& weak : m_windows) {
        if (weak.lock() == window)
            return;
    }
    m_windows.push_back(window);
}

static SceneActivationState sceneStateFor(ApplicationState state)
{
    switch (state) {
    case ApplicationState::NotRunning:
        return SceneActivationState::Unattached;
    case ApplicationState::Inactive:
        return SceneActivationState::ForegroundInactive;
    case ApplicationState::Active:
        return SceneActivationState::ForegroundActive;
    case ApplicationState::Background:
        return SceneActivationState::Background;
    }
    return SceneActivationState::Unattached;
}

void Application::connectScene(const std::shared_ptr<WindowScene>& scene)
{
    if (std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end())
        return;
    // The scene gets the current state at once, because updateSceneStates would reach it only at
    // the next change: one connected while Active starts as ForegroundActive.
    scene->setActivationState(sceneStateFor(m_state));
    m_scenes.push_back(scene);
}

void Application::disconnectScene(const WindowScene* scene)
{
    // Drops the application's hold only; the scene's activation state is left as it was.
    std::erase_if(m_scenes, [scene](const std::shared_ptr<WindowScene>& s) { return s.get() == scene; });
}

void Application::updateSceneStates()
{
    for (const auto& scene : m_scenes)
        scene->setActivationState(sceneStateFor(m_state));
}

double Application::statusBarHeight() const
{
    return Screen::main().statusBarHeight();
}

void Application::reset()
{
    m_delegate.reset();
    m_keyWindow.reset();
    m_windows.clear();
    m_scenes.clear();
    m_state = ApplicationState::NotRunning;
    updateSceneStates();
    idleTimerDisabled = false;
    statusBarOrientation = InterfaceOrientation::Portrait;
}

} // namespace tov
