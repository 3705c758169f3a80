/*
 * Checks how DeviceSettings merges its layers and how Device::fromSettings turns the result into a
 * device. Values come from a JSON file, prefixed environment variables and command-line pairs, and
 * each key remembers the layer that supplied it. Bad keys in the environment or on the command
 * line make the load fail, while a file that can't be used is renamed, logged and skipped. The
 * tests share one path, device.json in the temporary device home, so each writes its own file
 * before loading.
 */
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tov;

namespace {

std::filesystem::path writeDeviceFile(const std::string& json)
{
    auto file = test::TemporaryDeviceHome::path() / "device.json";
    // The unnamed stream is closed at the end of this statement, so the text is written out before
    // the path is returned. A second call replaces the earlier text.
    std::ofstream(file) << json;
    return file;
}

} // namespace

TEST(DeviceSettings, CommandLineBeatsEnvironmentBeatsFileBeatsDefault)
{
    auto file = writeDeviceFile(R"({"idiom": "tablet", "scale": 2, "region": "FR", "languages": ["fr", "en"], "later_module_flag": true})");
    // With the prefix removed and the rest in lower case, these names match the file's keys. PATH
    // lacks the prefix and must be passed over, not refused as a bad key.
    std::map<std::string, std::string> environment {
        { "TOVANIQUE_DEVICE_SCALE", "1" },
        { "TOVANIQUE_DEVICE_REGION", "DE" },
        { "TOVANIQUE_DEVICE_NETWORK", "cellular" },
        { "PATH", "/usr/bin" },
    };
    // region is set in three layers (FR, DE, JP) and scale in two (2, 1), so the values themselves
    // show which layer won: JP from the command line, 1 from the environment.
    auto loaded = DeviceSettings::load(file, environment, { { "region", "JP" }, { "network", "none" } });
    ASSERT_FALSE(loaded.isError()) << loaded.error().toString();
    auto settings = loaded.releaseValue();

    using Source = DeviceSettings::Source;
    struct Case {
        const char* key;
        std::string expected;
        Source source;
    };
    const Case cases[] = {
        { "region", "JP", Source::CommandLine },
        { "network", "none", Source::CommandLine },
        { "scale", "1", Source::Environment },
        { "idiom", "tablet", Source::File },
        { "later_module_flag", "1", Source::File },
        { "system_version", "default", Source::Default },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settings->string(c.key, "default"), c.expected);
        EXPECT_EQ(settings->source(c.key), c.source);
    }
    EXPECT_TRUE(settings->boolean("later_module_flag", false));

    auto device = Device::fromSettings(*settings);
    EXPECT_EQ(device.idiom, DeviceIdiom::Tablet);
    // The environment's 1 beats the file's 2, which is also what a tablet gets by default.
    EXPECT_EQ(device.scale, 1);
    EXPECT_EQ(device.screenWidth, 820); // the tablet's default follows the file's idiom
    EXPECT_EQ(device.screenHeight, 1180);
    EXPECT_EQ(device.region, "JP");
    EXPECT_EQ(device.preferredLanguages, (std::vector<std::string> { "fr", "en" }));
    EXPECT_EQ(device.networkOverride, NetworkReachability::NotReachable);
}

TEST(DeviceSettings, DefaultsDescribeTheReferencePhoneAndTablet)
{
    auto phone = Device::fromSettings(*DeviceSettings::empty());
    EXPECT_EQ(phone.idiom, DeviceIdiom::Phone);
    EXPECT_EQ(phone.screenWidth, 390);
    EXPECT_EQ(phone.screenHeight, 844);
    EXPECT_EQ(phone.scale, 3);
    EXPECT_EQ(phone.safeAreaInsets.top, 47);
    EXPECT_EQ(phone.safeAreaInsets.bottom, 34);
    EXPECT_EQ(phone.systemVersion, "18.0");
    EXPECT_FALSE(phone.model.empty());
    EXPECT_TRUE(phone.preferredLanguages.empty());
    EXPECT_FALSE(phone.networkOverride.has_value());

    // With an empty path no file takes part. A command-line value is a single string, so languages
    // is split at the comma and the space after it is dropped, which gives the same kind of list
    // as a JSON array.
    auto tablet = Device::fromSettings(*DeviceSettings::load({}, {}, { { "idiom", "tablet" }, { "languages", "zh-Hant, en" } }).value());
    EXPECT_EQ(tablet.screenWidth, 820);
    EXPECT_EQ(tablet.scale, 2);
    EXPECT_EQ(tablet.preferredLanguages, (std::vector<std::string> { "zh-Hant", "en" }));

    // Tests run on the defaults whatever the developer's environment says.
    EXPECT_EQ(Device::current().idiom, DeviceIdiom::Phone);
}

TEST(DeviceSettings, BadKeysOutsideTheFileAreErrorsAndBadValuesFallBackToTheDefault)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::map<std::string, std::string> commandLine;
        bool fails;
    };
    // The part after the prefix must be in upper case in the environment, and a command-line key
    // must be in lower case. The file is a valid empty object throughout, so a failure can only
    // come from those two layers.
    const Case cases[] = {
        { { { "TOVANIQUE_DEVICE_screen", "1" } }, {}, true },
        { {}, { { "Screen", "1" } }, true },
        { { { "TOVANIQUE_DEVICE_SCREEN_WIDTH", "400" } }, { { "scale", "2" } }, false },
    };
    for (const auto& c : cases) {
        auto loaded = DeviceSettings::load(writeDeviceFile("{}"), c.environment, c.commandLine);
        EXPECT_EQ(loaded.isError(), c.fails);
    }

    // A bad value does not fail the load; it is found when the value is read. "three" is no
    // number, so number() returns the caller's 3, and "watch" is no known idiom, so the device
    // stays a phone.
    auto settings = DeviceSettings::load({}, {}, { { "scale", "three" }, { "idiom", "watch" } }).value();
    EXPECT_EQ(settings->number("scale", 3), 3);
    EXPECT_EQ(Device::fromSettings(*settings).idiom, DeviceIdiom::Phone);
}

TEST(DeviceSettings, AFileThatCannotServeIsSetAsideUnreadNamedInTheLogAndTheDefaultsUsed)
{
    auto file = test::TemporaryDeviceHome::path() / "device.json";
    auto aside = test::TemporaryDeviceHome::path() / "device.json.unreadable";
    // Returns a function that writes the text later, when the loop calls make(). The text is
    // captured by copy because the string passed in is gone by then.
    auto write = [&](const std::string& text) { return [&file, text] { std::ofstream(file) << text; }; };
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    };
    // A pipe without a writer can block its reader and /dev/zero has no end, so the kind of entry
    // must be settled before reading. The size limit is 4 * 1024 * 1024 = 4194304 bytes, which the
    // 5 MB file exceeds.
    const Case cases[] = {
        { "a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, " is a pipe, not a file" },
        { "a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, " is a device, not a file" },
        { "a folder", [&] { std::filesystem::create_directory(file); }, " is a folder, not a file" },
        { "a file of 5 MB", write("{\"idiom\": \"tablet" + std::string(5 * 1024 * 1024, 'x') + "\"}"), " is larger than 4194304 bytes" },
        { "cut-off JSON", write(R"({"idiom": "tablet")"), "is not valid JSON" },
        { "an array", write(R"(["tablet"])"), "does not hold one JSON object" },
        { "a bad key", write(R"({"idiom": "tablet", "screenWidth": 100})"), "\"screenWidth\", which is not a lower_snake_case key" },
        // Converting and destroying a value recurse once per level.
        { "JSON nested far too deeply", write("{\"idiom\": \"tablet\", \"languages\": " + std::string(30000, '[') + std::string(30000, ']') + "}"), "nested too deeply" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Clearing both names lets each case use the plain .unreadable name; a leftover would push
        // the next file to a numbered one. For the link, remove_all deletes the link and leaves
        // its target alone.
        std::filesystem::remove_all(file, ignored);
        std::filesystem::remove_all(aside, ignored);
        c.make();
        std::vector<std::string> lines;
        setLogSink([&](const std::string& line) { lines.push_back(line); });
        auto loaded = DeviceSettings::load(file, { { "TOVANIQUE_DEVICE_REGION", "DE" } }, { { "network", "none" } });
        // The sink refers to the local lines vector, so it is removed before the ASSERT below can
        // leave the test and destroy that vector.
        setLogSink(nullptr);
        ASSERT_FALSE(loaded.isError()) << loaded.error().toString();
        // The other layers still apply; the file's own values, tablet above all, do not.
        auto device = Device::fromSettings(*loaded.value());
        EXPECT_EQ(device.idiom, DeviceIdiom::Phone);
        EXPECT_EQ(device.region, "DE");
        EXPECT_EQ(device.networkOverride, NetworkReachability::NotReachable);
        EXPECT_EQ(loaded.value()->source("idiom"), DeviceSettings::Source::Default);
        // Moved aside as it was (a link stays a link), never read through or lost.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        // symlink_status looks at the entry itself, where a plain status would follow the link to
        // its target.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("kept as " + aside.string()), std::string::npos) << lines[0];
    }
    // A second bad file never replaces the first one kept.
    std::ofstream(file) << "{";
    ASSERT_FALSE(DeviceSettings::load(file, {}, {}).isError());
    // The last case of the loop left its file under the plain name, so this one gets the suffix
    // -2.
    EXPECT_TRUE(std::filesystem::exists(test::TemporaryDeviceHome::path() / "device.json.unreadable-2"));
}

TEST(DeviceSettings, CommandLineAssignmentsAndEnvironmentNamesFollowTheKeyRules)
{
    struct Case {
        const char* text;
        bool valid;
        const char* key;
        const char* value;
    };
    // The text is split at the first equals sign, so "screen_width=390=x" keeps "390=x" as its
    // value. An empty value is allowed, an empty key is not.
    const Case cases[] = {
        { "idiom=tablet", true, "idiom", "tablet" },
        { "languages=en,fr", true, "languages", "en,fr" },
        { "region=", true, "region", "" },
        { "screen_width=390=x", true, "screen_width", "390=x" },
        { "idiom", false, "", "" },
        { "=phone", false, "", "" },
        { "Idiom=phone", false, "", "" },
        { "../x=1", false, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = DeviceSettings::parseAssignment(c.text);
        // This must stop the test on a mismatch, since the lines below read the parsed pair.
        ASSERT_EQ(!parsed.isError(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->first, c.key);
            EXPECT_EQ(parsed->second, c.value);
        }
    }
    EXPECT_EQ(DeviceSettings::environmentVariable("safe_area_top"), "TOVANIQUE_DEVICE_SAFE_AREA_TOP");
}
