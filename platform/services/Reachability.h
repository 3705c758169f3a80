#pragma once

// Watches whether the internet can be reached, and how, as the phone's reachability
// monitor does. The status is, in order of precedence: a test's override, the device
// settings' "network" key (wifi | cellular | none), else the machine's real state
// (NetworkRoutes: an interface that is up with a default route). The notifier polls
// every kPollInterval seconds of the main loop's clock and posts
// kReachabilityChangedNotification on the default centre, on the main thread, with the
// monitor as object, once per change. Main thread only; the owner holds the monitor
// (the poll holds it weakly and stops when it is gone).
//
// Re-entrancy: observers of the notification may read the status, stop the notifier
// or drop their last reference to the monitor; the post in progress still completes.

#include "platform/foundation/Device.h"

#include <functional>
#include <memory>
#include <optional>

namespace tov {

class Timer;

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";
    // A phone notices a lost link within about a second; so does the poll.
    static constexpr double kPollInterval = 1.0;

    using Probe = std::function<NetworkReachability()>;

    // The general internet connection, probing the machine.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // With another machine probe (tests).
    static std::shared_ptr<Reachability> create(Probe machineProbe);

    // The device's status without a monitor: device settings, else the machine. The
    // other service stand-ins use it to fail offline as the real services do.
    static NetworkReachability deviceStatus();
    // The device settings' forced status, if any.
    static std::optional<NetworkReachability> settingsOverride();

    ~Reachability();

    NetworkReachability currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NetworkReachability::NotReachable; }

    // Starts the change notifications (true; a second start changes nothing).
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_timer != nullptr; }

    // Forces the status (nullopt: back to settings and machine); a running notifier
    // posts the change on the next loop turn.
    void setStatusOverride(std::optional<NetworkReachability> status);

private:
    explicit Reachability(Probe machineProbe);
    void poll();

    // Main thread only.
    Probe m_machineProbe;
    std::optional<NetworkReachability> m_override;
    std::shared_ptr<Timer> m_timer;
    NetworkReachability m_lastPosted { NetworkReachability::NotReachable };
};

} // namespace tov
