/*
 * Describes the device by passing one identifier along a chain: the device setting, or uname's
 * machine name when that is empty, then a table lookup for the name or a prefix test for the
 * family. No result is kept here between calls.
 */
#include "frame/base/ZKDeviceHardware.h"

#include "frame/base/ZKDeviceModelTable.h"
#include "platform/foundation/Device.h"

#include <sys/utsname.h>

namespace ZKDeviceHardware {

namespace {

// Screens this wide or wider are tablets, as the simulator names go.
constexpr double kTabletScreenWidth = 768;

}

std::string getSysInfoByName(std::string_view name)
{
    struct utsname info;
    if (::uname(&info) != 0)
        return {};
    if (name == "hw.machine")
        return info.machine;
    if (name == "kern.ostype")
        return info.sysname;
    if (name == "kern.osrelease")
        return info.release;
    if (name == "kern.version")
        return info.version;
    if (name == "kern.hostname")
        return info.nodename;
    return {};
}

std::string modelIdentifier()
{
    std::string model = tov::Device::current().model;
    return model.empty() ? getSysInfoByName("hw.machine") : model;
}

std::string modelName()
{
    return modelNameForModelIdentifier(modelIdentifier());
}

std::string modelNameForModelIdentifier(std::string_view identifier)
{
    for (auto& entry : ZKDeviceModelTable::entries()) {
        if (entry.identifier == identifier)
            return std::string(entry.name);
    }
    // Reached only when no table entry matched, so an exact entry wins. "i386" passes by its
    // ending; "x86_64" ends in "64" and needs its own test.
    if (identifier.ends_with("86") || identifier == "x86_64")
        return tov::Device::current().screenWidth < kTabletScreenWidth ? "iPhone Simulator" : "iPad Simulator";
    return std::string(identifier);
}

int deviceFamily()
{
    return deviceFamilyForModelIdentifier(modelIdentifier());
}

int deviceFamilyForModelIdentifier(std::string_view identifier)
{
    if (identifier.starts_with("iPhone"))
        return 0;
    if (identifier.starts_with("iPod"))
        return 1;
    if (identifier.starts_with("iPad"))
        return 2;
    if (identifier.starts_with("AppleTV"))
        return 3;
    return 4;
}

bool isIphoneX()
{
    // Searches the marketing name, so an identifier the table lacks, of the form "iPhone14,5",
    // comes back unchanged and gives false.
    return modelName().find("iPhone X") != std::string::npos;
}

}
