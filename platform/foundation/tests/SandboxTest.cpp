/*
 * Checks where a sandbox puts its folders below a home, how the default home is picked from
 * environment variables, and that each test gets an empty device home. The directory getters
 * create their folder when called, so checks that something is absent or empty have to come before
 * them. Separation is shown by writing through one sandbox and looking through another. The
 * sandboxes that touch the disk live below the temporary device home.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// The order matters: is_empty throws for a path that does not exist, so testing is_directory first
// turns a missing folder into a plain false.
bool isEmptyFolder(const std::filesystem::path& path)
{
    return std::filesystem::is_directory(path) && std::filesystem::is_empty(path);
}

} // namespace

TEST(Sandbox, TwoSandboxesInTwoHomesNeverSeeEachOthersFiles)
{
    auto a = Sandbox::create(test::TemporaryDeviceHome::path() / "a");
    auto b = Sandbox::create(test::TemporaryDeviceHome::path() / "b");
    using Folder = std::filesystem::path (Sandbox::*)() const;
    // Parents stand before their children. Asking for the inbox first would create app/Documents
    // on the way, and the absence check for that row would then fail.
    const std::pair<const char*, Folder> folders[] = {
        { "app", &Sandbox::appHome },
        { "app/Documents", &Sandbox::documentsDirectory },
        { "app/Documents/Inbox", &Sandbox::inboxDirectory },
        { "app/Library", &Sandbox::libraryDirectory },
        { "app/Library/Caches", &Sandbox::cachesDirectory },
        { "app/Library/Preferences", &Sandbox::preferencesDirectory },
        { "app/tmp", &Sandbox::temporaryDirectory },
        { "group", &Sandbox::groupContainerDirectory },
        { "photos", &Sandbox::photosDirectory },
    };
    for (const auto& [relative, folder] : folders) {
        SCOPED_TRACE(relative);
        // Created on first use, below its own home only.
        EXPECT_FALSE(std::filesystem::exists(a->home() / relative));
        // The outer parentheses are needed because a call binds tighter than the member-pointer
        // operator.
        auto inA = ((*a).*folder)();
        EXPECT_EQ(inA, a->home() / relative);
        EXPECT_TRUE(std::filesystem::is_directory(inA));
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the other sandbox is looked at.
        std::ofstream(inA / "only-in-a.txt") << "a";
        auto inB = ((*b).*folder)();
        EXPECT_EQ(inB, b->home() / relative);
        EXPECT_FALSE(std::filesystem::exists(inB / "only-in-a.txt"));
    }
    EXPECT_EQ(a->deviceSettingsFile(), a->home() / "device.json");
    // The private tmp is the app's own, never the system's.
    EXPECT_NE(a->temporaryDirectory(), std::filesystem::temp_directory_path());
}

TEST(Sandbox, HomeComesFromTheEnvironmentOrTheXDGDataHome)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::filesystem::path expected;
    };
    // The first variable wins and is used as it is, while the XDG folder gets a subfolder. In the
    // third row an empty value counts as unset and a relative XDG path is ignored, so the result
    // comes from HOME.
    const Case cases[] = {
        { { { "TOVANIQUE_HOME", "/srv/device" }, { "XDG_DATA_HOME", "/data" }, { "HOME", "/home/u" } }, "/srv/device" },
        { { { "XDG_DATA_HOME", "/data" }, { "HOME", "/home/u" } }, "/data/tovanique" },
        { { { "TOVANIQUE_HOME", "" }, { "XDG_DATA_HOME", "relative/data" }, { "HOME", "/home/u" } }, "/home/u/.local/share/tovanique" },
        { { { "HOME", "/home/u" } }, "/home/u/.local/share/tovanique" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        EXPECT_EQ(Sandbox::defaultHome(c.environment), c.expected);
    }
    // Unlike a relative XDG path, a relative value of this variable is kept and resolved against
    // the current directory.
    auto relative = Sandbox::defaultHome({ { "TOVANIQUE_HOME", "rel/dev" } });
    EXPECT_TRUE(relative.is_absolute());
    EXPECT_EQ(relative, std::filesystem::current_path() / "rel/dev");
}

TEST(Sandbox, CreateFoldersMakesTheWholeLayoutAndReportsFailure)
{
    auto sandbox = Sandbox::create(test::TemporaryDeviceHome::path() / "full");
    ASSERT_FALSE(sandbox->createFolders().isError());
    // No getter has been called on this sandbox, so these folders can only come from
    // createFolders().
    EXPECT_TRUE(isEmptyFolder(sandbox->home() / "app/Documents/Inbox"));
    EXPECT_TRUE(isEmptyFolder(sandbox->home() / "app/Library/Preferences"));
    EXPECT_TRUE(isEmptyFolder(sandbox->home() / "group"));

    // A regular file stands where the home should be, so no folder can be made below it, and the
    // failure must come back as an error.
    std::ofstream(test::TemporaryDeviceHome::path() / "file") << "x";
    EXPECT_TRUE(Sandbox::create(test::TemporaryDeviceHome::path() / "file")->createFolders().isError());
}

// Two tests that each expect a pristine device and leave files behind: with a shared
// home the second to run would fail.
TEST(TemporaryDeviceHome, EachTestStartsInAFreshDeviceHomeA)
{
    auto home = Sandbox::current()->home();
    EXPECT_EQ(home, test::TemporaryDeviceHome::path());
    // This has to run before documentsDirectory(), which creates folders in the home.
    EXPECT_TRUE(isEmptyFolder(home));
    std::ofstream(Sandbox::current()->documentsDirectory() / "left-behind") << "a";
}

TEST(TemporaryDeviceHome, EachTestStartsInAFreshDeviceHomeB)
{
    auto home = Sandbox::current()->home();
    EXPECT_EQ(home, test::TemporaryDeviceHome::path());
    EXPECT_TRUE(isEmptyFolder(home));
    std::ofstream(Sandbox::current()->documentsDirectory() / "left-behind") << "b";
}
