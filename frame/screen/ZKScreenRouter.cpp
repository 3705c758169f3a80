/*
 * Keeps one factory per route and runs it afresh at each request, so no screen built here is held.
 * The map has no lock: the main-thread assertion at the head of each member that touches it does
 * that job.
 */
#include "frame/screen/ZKScreenRouter.h"

#include "platform/foundation/MainThread.h"

ZKScreenRouter& ZKScreenRouter::shared()
{
    static ZKScreenRouter s_router;
    return s_router;
}

void ZKScreenRouter::setFactory(Route route, Factory factory)
{
    TOV_ASSERT_MAIN_THREAD("ZKScreenRouter::setFactory");
    if (factory)
        m_factories[route] = std::move(factory);
    else
        m_factories.erase(route);
}

bool ZKScreenRouter::canRoute(Route route) const
{
    TOV_ASSERT_MAIN_THREAD("ZKScreenRouter::canRoute");
    return m_factories.count(route) != 0;
}

std::shared_ptr<tov::ViewController> ZKScreenRouter::screenForRoute(Route route, const Request& request) const
{
    TOV_ASSERT_MAIN_THREAD("ZKScreenRouter::screenForRoute");
    auto found = m_factories.find(route);
    if (found == m_factories.end())
        return nullptr;
    // A stored factory is never empty, because setFactory erases the route instead, so this call
    // cannot throw std::bad_function_call.
    return found->second(request);
}

void ZKScreenRouter::reset()
{
    TOV_ASSERT_MAIN_THREAD("ZKScreenRouter::reset");
    m_factories.clear();
}
