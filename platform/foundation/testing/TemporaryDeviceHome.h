#pragma once

// Gives every test a device of its own: a fresh temporary $TOVANIQUE_HOME (the
// current Sandbox), default device settings that ignore the developer's environment
// and device.json, and a standard UserDefaults reopened there. The folder is removed
// when the test ends. Installed once by the test main; runs on the test thread.

#include <filesystem>

namespace tov::test {

class TemporaryDeviceHome {
public:
    // Registers the start and end hooks with TestEnvironment.
    static void install();

    // The current test's device home.
    static std::filesystem::path path();
};

} // namespace tov::test
