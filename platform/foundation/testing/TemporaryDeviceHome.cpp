/*
 * Holds one folder path in a function-local static, filled by the start hook and emptied by the
 * end hook. The hooks take effect only once install has registered them. The new folder must
 * become the Sandbox home before the standard defaults are reset, or they would not reopen in it.
 */
#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace tov::test {

namespace {

// Test thread only.
std::filesystem::path& currentHome()
{
    static std::filesystem::path home;
    return home;
}

void startTest()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tovanique-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot create a temporary device home from " << pattern;
        return;
    }
    currentHome() = pattern;
    Sandbox::setHome(currentHome());
    DeviceSettings::setCurrent(DeviceSettings::empty());
    UserDefaults::resetStandard();
}

void endTest()
{
    // Pending preference writes land before the folder goes.
    UserDefaults::resetStandard();
    DeviceSettings::setCurrent(DeviceSettings::empty());
    // Empty when mkdtemp failed in startTest; there is then no folder to remove.
    if (currentHome().empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(currentHome(), error);
    currentHome().clear();
}

} // namespace

void TemporaryDeviceHome::install()
{
    addTestStartHook(startTest);
    addTestEndHook(endTest);
}

std::filesystem::path TemporaryDeviceHome::path()
{
    return currentHome();
}

} // namespace tov::test
