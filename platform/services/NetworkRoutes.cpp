/*
 * Decides reachability from the kernel's route table. machineStatus() feeds the table's text and
 * interfaceState() into statusFromRouteTable(), which looks for a default route and asks for the
 * state of its interface. Unreadable files come through as empty text, which ends as a down
 * interface or an unreachable network instead of an error.
 */
#include "platform/services/NetworkRoutes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tov {

namespace {

// Route flag of the kernel's <linux/route.h>: the route is usable.
constexpr unsigned long kRouteUp = 0x1;
// Interface flag of <net/if.h>: the interface is administratively up.
constexpr unsigned long kInterfaceUp = 0x1;

// Reads to the end of the stream rather than by file size, since /proc files report a size of
// zero. A file that cannot be opened gives an empty string.
std::string readSmallFile(const std::filesystem::path& path)
{
    std::ifstream stream(path);
    std::stringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// An interface name is used as one path component below /sys/class/net.
bool isPlainInterfaceName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

bool NetworkRoutes::isCellularInterfaceName(std::string_view name)
{
    for (std::string_view prefix : { "wwan", "rmnet", "ppp" }) {
        // substr() clamps to the name's length, so a name shorter than the prefix just fails to
        // match.
        if (name.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

NetworkReachability NetworkRoutes::statusFromRouteTable(std::string_view table, const InterfaceLookup& lookup)
{
    std::istringstream lines { std::string(table) };
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refCount, use, metric, mask;
        // The first line holds column titles and was skipped above; a line with fewer than eight
        // columns is passed over.
        if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        // Flags are hexadecimal without a prefix: "0003" has the up bit set, "0002" does not.
        unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        bool isDefault = destination == "00000000" && mask == "00000000";
        if (!isDefault || !(flagBits & kRouteUp) || name == "lo")
            continue;
        InterfaceState state = lookup(name);
        if (!state.up)
            continue;
        // A wireless interface counts as Wi-Fi even when its name has a cellular prefix.
        if (isCellularInterfaceName(name) && !state.wireless)
            return NetworkReachability::ViaCellular;
        return NetworkReachability::ViaWiFi;
    }
    return NetworkReachability::NotReachable;
}

NetworkRoutes::InterfaceState NetworkRoutes::interfaceState(const std::string& name)
{
    InterfaceState state;
    if (!isPlainInterfaceName(name))
        return state;
    std::filesystem::path folder = std::filesystem::path("/sys/class/net") / name;
    // The kernel writes text such as "0x1003" and a newline; base 16 accepts the prefix, and the
    // low bit says up.
    unsigned long flags = std::strtoul(trimmed(readSmallFile(folder / "flags")).c_str(), nullptr, 16);
    std::string operationalState = trimmed(readSmallFile(folder / "operstate"));
    // Tunnels and some modems never report a carrier and say "unknown"; that is up.
    state.up = (flags & kInterfaceUp) && (operationalState == "up" || operationalState == "unknown");
    std::error_code error;
    state.wireless = std::filesystem::exists(folder / "wireless", error) || std::filesystem::exists(folder / "phy80211", error);
    return state;
}

NetworkReachability NetworkRoutes::machineStatus()
{
    return statusFromRouteTable(readSmallFile("/proc/net/route"), interfaceState);
}

} // namespace tov
