#pragma once

// The device class's hardware queries: the model identifier (such as "iPhone14,5"), its
// marketing name (such as "iPhone 13") through the built-in table, and the device
// family. The identifier comes from the device settings, else from the machine's own
// name (uname), which names no phone and so reads as a simulator. Stateless; any thread.

#include <string>
#include <string_view>

namespace ZKDeviceHardware {

// A named system-information entry, from uname: "hw.machine", "kern.ostype",
// "kern.osrelease", "kern.version" and "kern.hostname"; "" for any other name.
std::string getSysInfoByName(std::string_view name);

std::string modelIdentifier();
std::string modelName();
// The table's name; for an identifier ending in "86" or equal to "x86_64" "iPhone
// Simulator" on a screen narrower than 768 points, else "iPad Simulator"; any other
// identifier unchanged.
std::string modelNameForModelIdentifier(std::string_view identifier);

// By identifier prefix: iPhone 0, iPod 1, iPad 2, AppleTV 3, anything else 4.
int deviceFamily();
int deviceFamilyForModelIdentifier(std::string_view identifier);

// True when the model name contains "iPhone X" (X, XR, XS, XS Max).
bool isIphoneX();

}
