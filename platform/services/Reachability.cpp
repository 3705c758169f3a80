/*
 * Works out the network status afresh each time it is asked and turns differences between answers
 * into notifications. startNotifier() takes its first answer as the baseline, and poll() compares
 * each later one with it and posts when they differ. The repeating timer and setStatusOverride()
 * both lead into poll(). m_timer doubles as the sign that notifying is on, so the methods test it
 * before they act.
 */
#include "platform/services/Reachability.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/NetworkRoutes.h"

namespace tov {

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    return create(NetworkRoutes::machineStatus);
}

std::shared_ptr<Reachability> Reachability::create(Probe machineProbe)
{
    return std::shared_ptr<Reachability>(new Reachability(std::move(machineProbe)));
}

Reachability::Reachability(Probe machineProbe)
    : m_machineProbe(std::move(machineProbe))
{
}

Reachability::~Reachability()
{
    if (m_timer)
        m_timer->invalidate();
}

std::optional<NetworkReachability> Reachability::settingsOverride()
{
    // Read again on every call, so a changed setting shows at the next poll. Any other text falls
    // through to the machine's state, just as a missing key does.
    auto value = DeviceSettings::current()->value(Device::kNetworkKey);
    if (!value)
        return std::nullopt;
    std::string state = value->toString();
    if (state == "wifi")
        return NetworkReachability::ViaWiFi;
    if (state == "cellular")
        return NetworkReachability::ViaCellular;
    if (state == "none")
        return NetworkReachability::NotReachable;
    // Device::fromSettings already says so in the log; no second line per poll.
    return std::nullopt;
}

NetworkReachability Reachability::deviceStatus()
{
    if (auto forced = settingsOverride())
        return *forced;
    return NetworkRoutes::machineStatus();
}

NetworkReachability Reachability::currentReachabilityStatus() const
{
    if (m_override)
        return *m_override;
    if (auto forced = settingsOverride())
        return *forced;
    // An empty std::function would throw when called, so a monitor made without a probe reports no
    // connection.
    return m_machineProbe ? m_machineProbe() : NetworkReachability::NotReachable;
}

bool Reachability::startNotifier()
{
    TOV_ASSERT_MAIN_THREAD("Reachability::startNotifier");
    if (m_timer)
        return true;
    // The status at the start is the baseline and is not posted itself: starting on wifi and then
    // seeing wifi, none, none posts once, for none.
    m_lastPosted = currentReachabilityStatus();
    std::weak_ptr<Reachability> weakThis = weak_from_this();
    m_timer = Timer::scheduledTimer(kPollInterval, true, [weakThis](Timer& timer) {
        if (auto strongThis = weakThis.lock())
            strongThis->poll();
        else
            timer.invalidate();
    });
    return true;
}

void Reachability::stopNotifier()
{
    TOV_ASSERT_MAIN_THREAD("Reachability::stopNotifier");
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
}

void Reachability::setStatusOverride(std::optional<NetworkReachability> status)
{
    m_override = status;
    if (!m_timer)
        return;
    // Queued, so that observers do not run inside the caller's setStatusOverride().
    std::weak_ptr<Reachability> weakThis = weak_from_this();
    DispatchQueue::main()->async([weakThis] {
        if (auto strongThis = weakThis.lock())
            strongThis->poll();
    });
}

void Reachability::poll()
{
    // A poll queued by setStatusOverride() may run after stopNotifier(), and must then stay
    // silent.
    if (!m_timer)
        return;
    auto status = currentReachabilityStatus();
    if (status == m_lastPosted)
        return;
    // Stored before the post, so an observer that leads back into poll() does not cause a second
    // post of the same change.
    m_lastPosted = status;
    // Held for the length of the post: an observer may drop its own reference.
    auto self = shared_from_this();
    NotificationCenter::defaultCenter()->postNotificationName(kReachabilityChangedNotification, self);
}

} // namespace tov
