#include "platform/ui/Application.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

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
    if (auto d = delegate())
        d->applicationDidFinishLaunching();
}

void Application::becomeActive()
{
    if (m_state == ApplicationState::Background)
        enterForeground();
    if (m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Active;
    if (auto d = delegate())
        d->applicationDidBecomeActive();
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    m_state = ApplicationState::Inactive;
    if (auto d = delegate())
        d->applicationWillResignActive();
}

void Application::enterBackground()
{
    resignActive();
    if (m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Background;
    if (auto d = delegate())
        d->applicationDidEnterBackground();
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    if (auto d = delegate())
        d->applicationWillEnterForeground();
}

void Application::terminate()
{
    if (m_state == ApplicationState::NotRunning)
        return;
    m_state = ApplicationState::NotRunning;
    if (auto d = delegate())
        d->applicationWillTerminate();
}

double Application::statusBarHeight() const
{
    return Screen::main().statusBarHeight();
}

void Application::reset()
{
    m_delegate.reset();
    m_keyWindow.reset();
    m_state = ApplicationState::NotRunning;
    idleTimerDisabled = false;
    statusBarOrientation = InterfaceOrientation::Portrait;
}

} // namespace tov
