// Roads a user takes through the real app, end to end: the built `tovanique` runs as a
// child process on a new device of its own, in the default device settings (a phone,
// ads on), with videos or photos imported first (made at test time by Debian's ffmpeg),
// and answers the consent sheet of a first launch like a user. Each road ends on a
// screen and the app is left there: it must exit with status 0, at once (no worker
// left waiting), whatever is on screen: a picker, a result screen, an interstitial, a
// system alert. Deleting from Photos asks the system's question and moves what the
// user allows to Recently Deleted (the library's index says so); "Tell a friend" opens
// the share sheet from the bottom on a phone and as a popover at its row on a tablet.

#include "ChildApp.h"

#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A new device asks for ad consent first.
constexpr const char* kFirstLaunch = "wait \"Do not consent\"\n"
                                     "tap \"Do not consent\"\n"
                                     "wait-gone \"Do not consent\"\n";

// The picker's grid on the default phone: the selection marks of its first two cells.
constexpr const char* kSelectFirstTwo = "tap 106,118\n"
                                        "tap 234,118\n";
// One video from a single-video flow: its preview, then Next once the preview has
// its picture.
constexpr const char* kPickOneVideo = "wait \"320x240\" 30\n"
                                      "tap 106,118\n"
                                      "wait-enabled \"videoPreview.done\" 30\n"
                                      "tap \"videoPreview.done\"\n"
                                      "wait-gone \"videoPreview.done\" 30\n"
                                      "wait-gone \"Processing...\" 30\n";

enum class Media { None,
    Videos,
    Photos };

// The tables' cases are named, in test names and in failure messages.
template <typename Case>
std::string paramName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class UserRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tov::test::TemporaryDeviceHome::path() / "road";
        fs::create_directories(folder);
        device = folder / "device";
    }

    // Runs ffmpeg on a lavfi source into folder/name.
    void makeWithFFmpeg(const std::string& source, const std::string& options, const std::string& name)
    {
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i " + source + " " + options + " '" + (folder / name).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Two 4-second videos, or two photos, in the device's photo library.
    void importMedia(Media media)
    {
        std::vector<std::string> files;
        if (media == Media::Videos) {
            makeWithFFmpeg("testsrc=size=320x240:rate=30", "-t 4 -pix_fmt yuv420p -c:v libx264", "first.mp4");
            makeWithFFmpeg("testsrc2=size=320x240:rate=30", "-t 4 -pix_fmt yuv420p -c:v libx264", "second.mp4");
            files = { "first.mp4", "second.mp4" };
        } else if (media == Media::Photos) {
            makeWithFFmpeg("testsrc=size=1200x900", "-frames:v 1", "first.jpg");
            makeWithFFmpeg("testsrc2=size=1600x1200", "-frames:v 1", "second.jpg");
            files = { "first.jpg", "second.jpg" };
        }
        if (files.empty())
            return;
        std::vector<std::string> arguments { "--home", device.string(), "--import" };
        for (const auto& file : files)
            arguments.push_back((folder / file).string());
        const auto imported = ChildApp::run(arguments, folder);
        ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    }

    ChildApp::Result drive(const std::string& script, const std::vector<std::string>& deviceSettings = {})
    {
        return ChildApp::drive(device, kFirstLaunch + script, folder, deviceSettings);
    }

    // The photo library's index: each asset's original name and whether it lies in
    // Recently Deleted.
    std::map<std::string, bool> libraryIndex()
    {
        std::map<std::string, bool> deleted;
        sqlite3* db = nullptr;
        const std::string path = (device / "photos/Photos.sqlite").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path;
            sqlite3_close(db);
            return deleted;
        }
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT original_filename, deleted_date IS NOT NULL FROM assets", -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW)
                deleted[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] = sqlite3_column_int(rows, 1) != 0;
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db);
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        return deleted;
    }

    // What an orderly end never shows: a worker still running when the app went, a
    // sanitizer's report.
    static void expectCleanExit(const ChildApp::Result& run)
    {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err.find("worker tasks still running"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    }

    fs::path folder;
    fs::path device;
};

struct Road {
    const char* name;
    Media media;
    // After the first launch's consent; the last step shows the screen the app is left on.
    std::string steps;
};

const std::vector<Road>& roads()
{
    static const std::vector<Road> kRoads {
        { "Home", Media::None, "expect \"Compress Video\"\n" },
        { "Picker", Media::Videos, "tap \"Compress Video\"\nwait \"320x240\" 30\n" },
        { "CompressScreen", Media::Videos,
            std::string("tap \"Compress Video\"\n") + kPickOneVideo + "wait \"Normal mode\" 60\nwait-gone \"Loading\" 60\n" },
        { "VideoResultScreen", Media::Videos,
            std::string("tap \"Compress Video\"\n") + kPickOneVideo
                + "wait \"Normal mode\" 60\nwait-gone \"Loading\" 60\ntap-bar right\nwait \"Delete all\" 60\nexpect \"Remove from Photos\"\n" },
        { "BatchCompressScreen", Media::Videos,
            std::string("tap \"Batch Video Compression\"\nwait \"320x240\" 30\n") + kSelectFirstTwo
                + "wait-enabled \"picker.done\" 30\ntap \"picker.done\"\nwait-gone \"Processing...\" 30\nwait \"Normal mode\" 60\n" },
        { "SplitScreen", Media::Videos, std::string("tap \"Split Video\"\n") + kPickOneVideo + "wait \"Split mode\" 60\n" },
        // Auto split every 2 seconds: the seconds' dialog types on its number pad.
        { "SplitResultScreen", Media::Videos,
            std::string("tap \"Split Video\"\n") + kPickOneVideo
                + "wait \"Split mode\" 60\ntap 330,536\ntap \"autoRow\"\nwait \"Please enter number of seconds\"\ntap \"⌫\"\n"
                  "type \"2\"\ntap \"OK\"\nwait-gone \"OK\"\ntap \"export\"\nwait \"After split\" 60\n" },
        { "DeleteVideoPicker", Media::Videos, "tap \"Delete Video\"\nwait \"Recents  (2)\" 30\n" },
        { "CompressImageScreen", Media::Photos,
            "tap \"Compress Image\"\nwait \"1200x900\" 30\ntap 106,118\nwait-enabled \"previewDone\" 30\ntap \"previewDone\"\n"
            "wait-gone \"Processing...\" 30\nwait \"Quality of Picture\" 60\n" },
        { "BatchImageScreen", Media::Photos,
            std::string("tap \"Batch Image Compression\"\nwait \"1200x900\" 30\n") + kSelectFirstTwo
                + "wait-enabled \"picker.done\" 30\ntap \"picker.done\"\nwait-gone \"Processing...\" 30\nwait \"Quality of Picture\" 60\n" },
        { "ImageResultScreen", Media::Photos,
            std::string("tap \"Batch Image Compression\"\nwait \"1200x900\" 30\n") + kSelectFirstTwo
                + "wait-enabled \"picker.done\" 30\ntap \"picker.done\"\nwait-gone \"Processing...\" 30\nwait \"Quality of Picture\" 60\ntap-bar right\n"
                  "wait \"Delete all\" 60\nexpect \"Remove from Photos\"\n" },
        { "TrimScreen", Media::Videos, std::string("tap \"Trim video\"\n") + kPickOneVideo + "wait \"Start 0:00\" 60\n" },
        { "EditResultScreen", Media::Videos,
            std::string("tap \"Trim video\"\n") + kPickOneVideo
                + "wait \"Start 0:00\" 60\ntap-bar right\nwait \"Share\" 60\nexpect \"Save to Photos\"\n" },
        // Closed while the trim is written: the export is cut off and leaves nothing.
        { "TrimExportRunning", Media::Videos,
            std::string("tap \"Trim video\"\n") + kPickOneVideo + "wait \"Start 0:00\" 60\ntap-bar right\nwait \"Converting, please wait!\"\n" },
        { "CropScreen", Media::Videos, std::string("tap \"Crop Video\"\n") + kPickOneVideo + "wait \"16:9\" 60\n" },
        { "SpeedScreen", Media::Videos, std::string("tap \"Video Speed\"\n") + kPickOneVideo + "wait \"Speed: 1.0x\" 60\n" },
        { "StorePage", Media::None, "tap \"Extract Audio\"\nwait \"App Store\"\n" },
        // The ads have loaded; the first tab change brings an interstitial.
        { "Interstitial", Media::None, "advance 5\ntap \"My Creation\"\nwait \"Test Ad\"\nexpect \"Visit advertiser\"\n" },
        { "SettingsTab", Media::None, "tap \"More\"\nwait \"Tell a friend\"\n" },
        { "MailComposer", Media::None, "tap \"More\"\nwait \"Suggections\"\ntap \"Suggections\"\nwait \"Save Draft\"\n" },
        { "HelpPages", Media::None, "tap \"More\"\nwait \"Top Questions\"\ntap \"Top Questions\"\nwait \"TOP QUESTIONS\"\n" },
    };
    return kRoads;
}

class UserRoadEnd : public UserRoad, public ::testing::WithParamInterface<Road> { };

}

TEST_P(UserRoadEnd, TheAppExitsCleanlyWithTheScreenOpen)
{
    const Road& road = GetParam();
    ASSERT_NO_FATAL_FAILURE(importMedia(road.media));
    const auto run = drive(road.steps);
    expectCleanExit(run);
    EXPECT_EQ(run.err.find("the drive stopped"), std::string::npos) << run.err;
    // Work cut off by the end leaves no half output, not even a hidden one.
    for (const auto& entry : fs::recursive_directory_iterator(device))
        EXPECT_NE(entry.path().filename().string().rfind(".tovstage-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(EveryFlow, UserRoadEnd, ::testing::ValuesIn(roads()), paramName<Road>);

namespace {

struct DeletionAnswer {
    const char* name;
    const char* button;
    bool deletes;
};

class DeleteVideoRoad : public UserRoad, public ::testing::WithParamInterface<DeletionAnswer> { };

// The Delete Video tile's picker opens on the album list; both videos picked, the
// system asks.
std::string askToDeleteBothVideos()
{
    return std::string("tap \"Delete Video\"\nwait \"Recents  (2)\" 30\ntap \"Recents  (2)\"\nwait \"320x240\" 30\n") + kSelectFirstTwo
        + "wait-enabled \"picker.done\" 30\ntap \"picker.done\"\nwait \"Allow \u201CTovanique\u201D to delete 2 videos?\" 30\n";
}

}

// The Delete Video tile picks from the album list; the system asks, naming the app
// and how many videos; "Delete" moves both to Recently Deleted and the home screen
// says so ("Successed"), "Don't Allow" changes nothing and shows nothing.
TEST_P(DeleteVideoRoad, TheSystemAsksAndOnlyAnAllowedDeletionHappens)
{
    const DeletionAnswer& answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(importMedia(Media::Videos));
    const auto before = libraryIndex();
    ASSERT_EQ(before, (std::map<std::string, bool> { { "first.mp4", false }, { "second.mp4", false } }));

    std::string script = askToDeleteBothVideos()
        + "expect \"They will be moved to Recently Deleted.\"\n"
          "expect \"Don\u2019t Allow\"\n"
          "tap \""
        + answer.button + "\"\nwait-gone \"Allow \u201CTovanique\u201D to delete 2 videos?\"\n";
    if (answer.deletes)
        script += "wait \"Successed\" 30\nexpect \"Please go to [Photos] > [Recently Deleted] to delete to free up space.\"\ntap \"OK\"\nwait-gone \"Successed\"\n";
    script += "advance 3\nwait \"Compress Video\"\ndump end.txt\n";
    const auto run = drive(script);
    expectCleanExit(run);

    EXPECT_EQ(libraryIndex(), (std::map<std::string, bool> { { "first.mp4", answer.deletes }, { "second.mp4", answer.deletes } }));
    // Recently Deleted keeps the files; nothing is removed for good.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(device / "photos/media"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    const std::string end = ChildApp::readFile(folder / "end.txt");
    EXPECT_EQ(end.find("Successed"), std::string::npos) << "the alert has gone, or never came after a refusal:\n"
                                                        << end;
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteVideoRoad,
    ::testing::Values(DeletionAnswer { "Delete", "Delete", true }, DeletionAnswer { "DontAllow", "Don\u2019t Allow", false }), paramName<DeletionAnswer>);

// Leaving the app with the system's question on screen answers it "Don't Allow": the
// library waits for no one and deletes nothing.
TEST_F(UserRoad, ExitingWithTheDeletionQuestionUpDeletesNothing)
{
    ASSERT_NO_FATAL_FAILURE(importMedia(Media::Videos));
    const auto run = drive(askToDeleteBothVideos());
    expectCleanExit(run);
    EXPECT_EQ(libraryIndex(), (std::map<std::string, bool> { { "first.mp4", false }, { "second.mp4", false } }));
}

namespace {

struct Idiom {
    const char* name;
    const char* setting;
    bool popover;
};

class TellAFriendRoad : public UserRoad, public ::testing::WithParamInterface<Idiom> { };

}

// "Tell a friend" shares the app's link: a panel from the bottom on a phone, a popover
// pointing at the row on a tablet. Closing it leaves the settings as they were.
TEST_P(TellAFriendRoad, TheShareSheetOpensAndCloses)
{
    const Idiom& idiom = GetParam();
    const auto run = drive("tap \"More\"\nwait \"Tell a friend\"\ntap \"Tell a friend\"\nwait \"Save to Files\"\ndump sheet.txt\n"
                           "tap \"Close\"\nwait-gone \"Save to Files\"\nexpect \"Tell a friend\"\n",
        { std::string("idiom=") + idiom.setting });
    expectCleanExit(run);
    const std::string sheet = ChildApp::readFile(folder / "sheet.txt");
    EXPECT_EQ(sheet.find("PopoverBackgroundView") != std::string::npos, idiom.popover) << sheet;
}

INSTANTIATE_TEST_SUITE_P(Idioms, TellAFriendRoad,
    ::testing::Values(Idiom { "Phone", "phone", false }, Idiom { "Tablet", "tablet", true }), paramName<Idiom>);
