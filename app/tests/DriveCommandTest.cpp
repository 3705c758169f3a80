// `tovanique --drive SCRIPT` end to end: the built app runs as a child process on a
// device of its own in a temporary folder. The README's example opens the picker
// from the home screen and photographs it; a bad script is refused before anything
// runs; a wait that never comes true fails after its time with a report.

#include "ChildApp.h"

#include "platform/foundation/testing/TemporaryDeviceHome.h"
#include "platform/graphics/Image.h"

#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Result = ChildApp::Result;

// The first indented block under the README's "Scripted runs" heading: the example
// script, so that what the README shows is what runs here.
std::string readmeExampleScript()
{
    std::ifstream readme(fs::path(TOVANIQUE_SOURCE_DIR) / "README.md");
    std::string line;
    bool inSection = false;
    std::string script;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (inSection)
                break;
            inSection = line == "## Scripted runs";
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("    ", 0) == 0)
            script += line.substr(4) + "\n";
        else if (!script.empty())
            break;
    }
    return script;
}

class DriveCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tov::test::TemporaryDeviceHome::path() / "run";
        fs::create_directories(folder);
        device = folder / "device";
    }

    Result drive(const std::string& script)
    {
        std::ofstream(folder / "script.txt") << script;
        return ChildApp::run({ "--home", device.string(), "--drive", "script.txt" }, folder);
    }

    fs::path folder;
    fs::path device;
};

}

TEST_F(DriveCommand, TheReadmeExampleOpensThePickerFromTheHomeScreenAndTakesAScreenshot)
{
    const std::string script = readmeExampleScript();
    ASSERT_NE(script.find("tap \"Compress Video\""), std::string::npos) << "README example:\n"
                                                                        << script;
    ASSERT_NE(script.find("screenshot picker.png"), std::string::npos) << script;
    const Result run = drive(script);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string png = ChildApp::readFile(folder / "picker.png");
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The picker at rest, not the home screen under it or a screen half slid in: its
    // dark bar across the top, where the home screen's bar is white.
    auto image = tov::Image::fromFile((folder / "picker.png").string());
    ASSERT_FALSE(image.isError()) << image.error().toString();
    ASSERT_EQ(image.value()->pixelWidth(), 390 * 3);
    ASSERT_EQ(image.value()->pixelHeight(), 844 * 3);
    cairo_surface_t* surface = image.value()->cairoSurface();
    cairo_surface_flush(surface);
    auto brightness = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3;
    };
    EXPECT_LT(brightness(60 * 3, 60 * 3), 100u) << "the top bar is the picker's";
    EXPECT_GT(brightness(195 * 3, 600 * 3), 200u) << "the album list's white below";
    EXPECT_NE(run.out.find("tap \"Compress Video\": ok"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("the drive stopped"), std::string::npos) << run.err;

    // The same script on a new device: the screenshot is never overwritten, so the
    // run fails at that step and the first picture stays.
    device = folder / "device2";
    const Result again = drive(script);
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_NE(again.out.find("screenshot picker.png: failed"), std::string::npos) << again.out;
    EXPECT_EQ(ChildApp::readFile(folder / "picker.png"), png);
}

TEST_F(DriveCommand, AnUnknownStepIsRefusedWithItsLineBeforeAnythingRuns)
{
    const Result run = drive(
        "# takes a picture, then does something it cannot\n"
        "screenshot first.png\n"
        "\n"
        "frobnicate \"Compress Video\"\n"
        "wait \"Done\" soon\n");
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("script.txt:4: unknown step \"frobnicate\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("script.txt:5: bad number \"soon\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was run"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder / "first.png"));
    EXPECT_FALSE(fs::exists(device)) << "the app never started, so the device folder was never made";

    // The same script on standard input.
    const Result piped = ChildApp::run({ "--home", device.string(), "--drive", "-" }, folder, "script.txt");
    EXPECT_EQ(piped.status, 2) << piped.out << piped.err;
    EXPECT_NE(piped.err.find("-:4: unknown step \"frobnicate\""), std::string::npos) << piped.err;
    EXPECT_FALSE(fs::exists(device));

    const Result missing = ChildApp::run({ "--home", device.string(), "--drive", "no-such-script.txt" }, folder);
    EXPECT_EQ(missing.status, 2) << missing.out << missing.err;
    EXPECT_NE(missing.err.find("cannot read the drive script no-such-script.txt"), std::string::npos) << missing.err;
}

TEST_F(DriveCommand, AWaitThatNeverComesTrueFailsAfterItsTimeWithWhatWasVisibleAndTheTree)
{
    const Result run = drive(
        "expect \"Compress Video\"\n"
        "wait \"No Such Screen\" 1.5\n"
        "screenshot after.png\n");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_GE(run.seconds, 1.5) << "the workers had the wait's time in real time too";
    EXPECT_NE(run.out.find("line 1: expect \"Compress Video\": ok\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line 2: wait \"No Such Screen\" 1.5: failed: \"No Such Screen\" is not visible after 1.5 s\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("line 3"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("the drive stopped at line 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Visible: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"Compress Video\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("View tree:\nWindow"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("TabBar"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "after.png"));
}

// `tovanique --open FILE...`: files handed over by another app come into the library.
TEST_F(DriveCommand, OpenHandsFilesToTheLibraryAsAnotherAppWould)
{
    const fs::path documents = device / "app/Documents";
    fs::create_directories(documents / "Inbox");
    fs::create_directories(folder / "elsewhere");
    std::ofstream(folder / "elsewhere/clip.mp4") << "outside";
    std::ofstream(documents / "Inbox/note.txt") << "inbox";
    std::ofstream(documents / "note.txt") << "taken";

    const Result run = ChildApp::run({ "--home", device.string(), "--screenshot", "shot.png", "--open", "elsewhere/clip.mp4",
                                         (documents / "Inbox/note.txt").string(), "missing.txt" },
        folder);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ChildApp::readFile(documents / "clip.mp4"), "outside");
    EXPECT_EQ(ChildApp::readFile(folder / "elsewhere/clip.mp4"), "outside") << "the other app's file stays";
    EXPECT_EQ(ChildApp::readFile(documents / "note(1).txt"), "inbox");
    EXPECT_EQ(ChildApp::readFile(documents / "note.txt"), "taken");
    EXPECT_FALSE(fs::exists(documents / "Inbox/note.txt"));
    EXPECT_NE(run.err.find("could not open missing.txt"), std::string::npos) << run.err;

    const Result bare = ChildApp::run({ "--home", device.string(), "--open" }, folder);
    EXPECT_EQ(bare.status, 2) << bare.err;
}
