/*
 * Checks how a device identifier becomes a marketing name, a family number and an answer about the
 * X line, and how the identifier itself is found. Most cases first install settings that name a
 * model, then ask the lookup functions, which read those process-wide settings. The last test
 * walks the model table directly to guard its size and the uniqueness of its identifiers.
 */
#include "frame/base/ZKDeviceHardware.h"
#include "frame/base/ZKDeviceModelTable.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceSettings.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/utsname.h>

using namespace ZKDeviceHardware;

namespace {

// Replaces the current settings for the whole process, so they stay in force until the next call.
// The path names no real file; the values come from the map.
void useDevice(std::map<std::string, std::string> settings)
{
    auto loaded = tov::DeviceSettings::load("/nonexistent/device.json", {}, settings);
    ASSERT_FALSE(loaded.isError()) << loaded.error().toString();
    tov::DeviceSettings::setCurrent(loaded.releaseValue());
}

}

TEST(ZKDeviceHardware, IdentifiersTurnIntoMarketingNamesOrStayAsTheyAre)
{
    // An identifier that the table lacks comes back unchanged, as "iPhone99,1" does. For the
    // simulator identifiers the name depends on the screen width: 390 gives an iPhone, 1024 an
    // iPad.
    const struct {
        const char* identifier;
        const char* screenWidth;
        const char* name;
    } cases[] = {
        { "iPhone14,5", "390", "iPhone 13" },
        { "iPhone10,2", "390", "iPhone 8 Plus" },
        { "iPhone12,8", "390", "iPhone SE(2G)" },
        { "iPad17,2", "820", "iPad Pro 11 inch 8th Gen (WiFi+Cellular)" },
        { "AppleTV3,2", "390", "Apple TV 3G" },
        { "iPhone99,1", "390", "iPhone99,1" },
        { "x86_64", "390", "iPhone Simulator" },
        { "i386", "1024", "iPad Simulator" },
        { "aarch64", "390", "aarch64" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        useDevice({ { tov::Device::kModelKey, c.identifier }, { tov::Device::kScreenWidthKey, c.screenWidth } });
        EXPECT_EQ(modelIdentifier(), c.identifier);
        EXPECT_EQ(modelName(), c.name);
    }
}

TEST(ZKDeviceHardware, FamiliesAndTheXLineGoByIdentifierAndName)
{
    EXPECT_EQ(deviceFamilyForModelIdentifier("iPhone14,5"), 0);
    EXPECT_EQ(deviceFamilyForModelIdentifier("iPod7,1"), 1);
    EXPECT_EQ(deviceFamilyForModelIdentifier("iPad8,1"), 2);
    EXPECT_EQ(deviceFamilyForModelIdentifier("AppleTV5,3"), 3);
    EXPECT_EQ(deviceFamilyForModelIdentifier("Watch1,1"), 4);

    useDevice({ { tov::Device::kModelKey, "iPhone11,8" } });
    EXPECT_TRUE(isIphoneX()); // "iPhone XR"
    EXPECT_EQ(deviceFamily(), 0);
    useDevice({ { tov::Device::kModelKey, "iPhone12,1" } });
    EXPECT_FALSE(isIphoneX()); // "iPhone 11"
}

TEST(ZKDeviceHardware, WithoutASettingTheMachineNamesItself)
{
    // No model is set here, so this holds only while no earlier model setting is in force.
    struct utsname info;
    ASSERT_EQ(::uname(&info), 0);
    EXPECT_EQ(getSysInfoByName("hw.machine"), info.machine);
    EXPECT_EQ(modelIdentifier(), info.machine);
    EXPECT_EQ(getSysInfoByName("hw.unknown"), "");
}

TEST(ZKDeviceHardware, TheTableHasEveryIdentifierOnceAndSharesNamesAmongVariants)
{
    std::set<std::string_view> identifiers, names;
    for (auto& entry : ZKDeviceModelTable::entries()) {
        // The second member of the insert result is false for an identifier already seen.
        EXPECT_TRUE(identifiers.insert(entry.identifier).second) << entry.identifier;
        names.insert(entry.name);
    }
    // A new table row raises this count, but the count of names only when its name is new.
    EXPECT_EQ(identifiers.size(), 163u);
    EXPECT_EQ(names.size(), 125u);
}
