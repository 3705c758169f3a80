#pragma once

// Reads the machine's network state the way a phone reports it: reachable when an
// interface that is up carries a default route (from /proc/net/route). A wireless,
// wired or tunnel interface counts as Wi-Fi (the phone's local network); a mobile
// broadband one (wwan*, rmnet*, ppp*) as cellular. The parsing is separate from the
// file reading so that tests can hand in route tables. Stateless; any thread.

#include "platform/foundation/Device.h"

#include <functional>
#include <string>
#include <string_view>

namespace tov {

class NetworkRoutes {
public:
    struct InterfaceState {
        bool up { false };
        bool wireless { false };
    };
    using InterfaceLookup = std::function<InterfaceState(const std::string& name)>;

    // The state from a /proc/net/route text; lookup answers each named interface's state.
    // The first usable default route decides (the kernel lists routes by preference).
    static NetworkReachability statusFromRouteTable(std::string_view table, const InterfaceLookup& lookup);

    // The machine's state now: /proc/net/route and /sys/class/net/<name>/.
    static NetworkReachability machineStatus();
    static InterfaceState interfaceState(const std::string& name);
    static bool isCellularInterfaceName(std::string_view name);
};

} // namespace tov
