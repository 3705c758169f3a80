// What the app says, end to end through the built app on a device of its own: the
// store pages offline say why they are empty, a wrong zip password is named as such,
// and in Japanese the system's own words (the bar buttons, the "Recents" album) are
// Japanese too. Each run ends the app cleanly (status 0) and leaves the library as it
// should.

#include "ChildApp.h"

#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Result = ChildApp::Result;

class TextsAndMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tov::test::TemporaryDeviceHome::path() / "run";
        fs::create_directories(folder);
        device = folder / "device";
    }

    Result drive(const std::string& script, const std::vector<std::string>& settings)
    {
        return ChildApp::drive(device, script, folder, settings);
    }

    fs::path documents() const { return device / "app" / "Documents"; }

    fs::path folder;
    fs::path device;
};

}

TEST_F(TextsAndMessages, OfflineTheStorePagesSayTheStoreCannotBeReached)
{
    // The companion app's page (Extract Audio) and the app's review page (Rate Us).
    const Result run = drive(R"(wait "Extract Audio"
tap "Extract Audio"
wait "Cannot connect to the store."
tap "Done"
wait-gone "Cannot connect to the store."
tap "tab.settings"
wait "Rate Us"
tap "Rate Us"
wait "Cannot connect to the store."
tap "Done"
wait-gone "Cannot connect to the store."
)",
        { "network=none" });
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(TextsAndMessages, AWrongZipPasswordIsNamedAndExtractsNothing)
{
    // The archive is made by Debian's zip with the traditional PKWARE encryption.
    fs::create_directories(documents());
    std::ofstream(folder / "note.txt") << "for the few";
    const std::string command = "cd '" + folder.string() + "' && zip -q -P right '" + (documents() / "secret.zip").string() + "' note.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << "zip (scripts/install-deps.sh) makes the archive";
    const Result run = drive(R"(wait "tab.library"
tap "tab.library"
wait "secret.zip"
tap "secret.zip"
wait "Please enter the password"
type "wrong"
tap "OK"
wait "The password is wrong"
)",
        { "network=none" });
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(documents()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Inbox", "secret.zip" })) << "nothing extracted, the archive kept";
}

TEST_F(TextsAndMessages, InJapaneseTheSystemsOwnWordsAreJapanese)
{
    // A photo in the library, so the picker shows its camera roll.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 48);
    ASSERT_EQ(cairo_surface_write_to_png(surface, (folder / "photo.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    const Result imported = ChildApp::run({ "--home", device.string(), "--import", "photo.png" }, folder);
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The library's Edit and Done bar buttons, and the picker's camera roll.
    const Result run = drive(R"(wait "tab.library"
tap "tab.library"
wait "編集"
tap "編集"
wait "完了"
tap "完了"
wait "編集"
tap "tab.home"
tap "画像を圧縮"
wait "最近の項目"
)",
        { "network=none", "languages=ja", "photos_authorization=authorized" });
    EXPECT_EQ(run.status, 0) << run.err;
}
