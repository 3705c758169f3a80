/*
 * Builds a snapshot of the simulated device from its settings. The idiom is read first because the
 * defaults for the screen, the scale and the insets depend on it; settings then replace those
 * defaults one by one. A tablet with only scale set to 3 is thus still 820 × 1180.
 */
#include "platform/foundation/Device.h"

#include "platform/foundation/Log.h"

#include <sys/utsname.h>

namespace tov {

namespace {

std::string machineName()
{
    utsname names {};
    if (uname(&names) != 0)
        return "unknown";
    return names.machine;
}

} // namespace

Device Device::current()
{
    // The result holds copies, so a later DeviceSettings::setCurrent() does not change it.
    return fromSettings(*DeviceSettings::current());
}

Device Device::fromSettings(const DeviceSettings& settings)
{
    Device device;
    std::string idiom = settings.string(kIdiomKey, "phone");
    if (idiom == "tablet") {
        device.idiom = DeviceIdiom::Tablet;
    } else if (idiom != "phone") {
        // The idiom keeps its initial value, Phone, so the phone defaults below apply too.
        logLine("Device: idiom \"" + idiom + "\" is neither phone nor tablet; using phone");
    }
    bool tablet = device.idiom == DeviceIdiom::Tablet;
    // The defaults are the reference devices of each idiom: a 6.1-inch phone with a
    // notch and home indicator, an 11-inch tablet with a home indicator.
    device.screenWidth = settings.number(kScreenWidthKey, tablet ? 820 : 390);
    device.screenHeight = settings.number(kScreenHeightKey, tablet ? 1180 : 844);
    device.scale = settings.number(kScaleKey, tablet ? 2 : 3);
    device.safeAreaInsets.top = settings.number(kSafeAreaTopKey, tablet ? 24 : 47);
    device.safeAreaInsets.left = settings.number(kSafeAreaLeftKey, 0);
    device.safeAreaInsets.bottom = settings.number(kSafeAreaBottomKey, tablet ? 20 : 34);
    device.safeAreaInsets.right = settings.number(kSafeAreaRightKey, 0);
    device.systemVersion = settings.string(kSystemVersionKey, "18.0");
    // The machine name is only the fallback, but it is looked up on each call.
    device.model = settings.string(kModelKey, machineName());
    device.preferredLanguages = settings.stringList(kLanguagesKey);
    device.region = settings.string(kRegionKey);
    // Asks for the raw value to tell a missing setting, which silently leaves the override unset,
    // from an unknown word, which is logged.
    if (auto network = settings.value(kNetworkKey)) {
        std::string state = network->toString();
        if (state == "wifi")
            device.networkOverride = NetworkReachability::ViaWiFi;
        else if (state == "cellular")
            device.networkOverride = NetworkReachability::ViaCellular;
        else if (state == "none")
            device.networkOverride = NetworkReachability::NotReachable;
        else
            logLine("Device: network \"" + state + "\" is not wifi, cellular or none; not overriding");
    }
    return device;
}

} // namespace tov
