/*
 * Drives the share sheet from the choice of activities to the completion handler, using real files
 * under the sandbox's home. Most tests present a sheet from the fixture's root, tap rows by their
 * text and read the shared Outcome that the handler fills. Animations move on the driver's virtual
 * clock, but an opened program runs in real time, so tests of it wait on both. Saving is also
 * called directly, once in a forked child that is killed midway. The last two tests compare the
 * sheet's placement on a tablet and on a phone.
 */
#include "platform/ui/ActivityViewController.h"

#include "ControllerTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"
#include "platform/ui/DefaultAppLauncher.h"
#include "platform/ui/FolderChooserViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopoverPresentationController.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tov;
using namespace tov::test;
namespace fs = std::filesystem;

namespace {

// What the completion handler reported last. The call count lets a test tell a handler that ran
// once from one that never ran or ran twice, which the other fields cannot show.
struct Outcome {
    int calls { 0 };
    std::string type;
    bool completed { false };
    std::optional<Error> error;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

class ActivityViewControllerTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        Pasteboard::general().reset();
        dir = Sandbox::current()->home() / "share";
        fs::create_directories(dir / "files");
        // One visible and one hidden folder, so that the folder chooser has something to list and
        // something to leave out.
        fs::create_directories(dir / "root" / "Movies");
        fs::create_directories(dir / "root" / ".hidden");
        ActivityViewController::setFilesRoot(dir / "root");
        root = ViewController::create();
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
    }
    void TearDown() override
    {
        // The files root, the opener and the pasteboard are shared by the whole process, so they
        // are put back here or the next test would inherit them.
        ActivityViewController::setFilesRoot(std::nullopt);
        DefaultAppLauncher::setOpener({});
        Pasteboard::general().reset();
        ControllerTest::TearDown();
    }
    // Presents a sheet from root and moves the virtual clock one second so that the animation can
    // end before anything is tapped. The outcome is not cleared here, so a test that presents a
    // second sheet must reset it first.
    std::shared_ptr<ActivityViewController> present(std::vector<ActivityItem> items)
    {
        auto sheet = ActivityViewController::create(std::move(items));
        sheet->completionWithItemsHandler = [this](const std::string& type, bool completed,
                                                const std::vector<ActivityItem>&, const std::optional<Error>& error) {
            ++outcome.calls;
            outcome.type = type;
            outcome.completed = completed;
            outcome.error = error;
        };
        root->presentViewController(sheet, true);
        driver->advance(1);
        return sheet;
    }
    // The opener runs in real time and the sheet leaves on the virtual clock: wait a
    // little for the first, then move the second, until the completion has run.
    bool waitForOutcome()
    {
        // At 0.02 seconds a round, 500 rounds wait at most about ten seconds of real time, so an
        // opener that never finishes fails the test instead of hanging it.
        for (int i = 0; i < 500 && outcome.calls == 0; ++i) {
            RunLoop::main().runUntil([&] { return outcome.calls > 0; }, 0.02);
            driver->advance(0.1);
        }
        return outcome.calls > 0;
    }
    void tapText(const std::string& text)
    {
        auto view = driver->findByText(text);
        // A fatal assertion in a helper leaves only the helper. The test goes on after a missing
        // text, and its later checks then fail too.
        ASSERT_NE(view, nullptr) << text;
        driver->tap(*view);
        driver->advance(1);
    }

    fs::path dir;
    std::shared_ptr<ViewController> root;
    Outcome outcome;
};

}

TEST_F(ActivityViewControllerTest, OffersWhatTheItemsAllowLessTheExcludedTypes)
{
    // One row of the table: the items shared, the types excluded, and the exact list that must
    // remain. Order counts, since whole vectors are compared. The second row excludes everything
    // its text and link would offer and so expects an empty list.
    struct Case {
        const char* name;
        std::vector<ActivityItem> items;
        std::vector<std::string> excluded;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { "a file", { ActivityItem::fileURL("/tmp/a.mp4") }, {},
            { ActivityType::SaveToFiles, ActivityType::CopyToPasteboard, ActivityType::OpenWithDefaultApp } },
        { "the app's exclusions", { ActivityItem::text("Share a useful app"), ActivityItem::url("https://example.org") },
            { ActivityType::Print, ActivityType::CopyToPasteboard, ActivityType::AssignToContact,
                ActivityType::SaveToCameraRoll, ActivityType::OpenInIBooks, ActivityType::AddToReadingList },
            {} },
        { "text", { ActivityItem::text("hello") }, { ActivityType::Print }, { ActivityType::CopyToPasteboard } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = ActivityViewController::create(c.items);
        sheet->excludedActivityTypes = c.excluded;
        EXPECT_EQ(sheet->availableActivityTypes(), c.expected);
        EXPECT_TRUE(sheet->isActivityViewController());
    }
}

TEST_F(ActivityViewControllerTest, SaveToFilesCopiesIntoTheChosenFolderUnderANewName)
{
    writeFile(dir / "files" / "clip.mp4", "new clip");
    // The space, semicolon and command substitution would matter to a shell. The name must arrive
    // unchanged, and no file called x may appear beside it.
    writeFile(dir / "files" / "a b;$(touch x).txt", "odd name");
    // This file already has the name of the first shared one. Its different content shows
    // afterwards which of the two was written where.
    writeFile(dir / "root" / "Movies" / "clip.mp4", "kept");
    auto sheet = present({ ActivityItem::fileURL((dir / "files" / "clip.mp4").string()),
        ActivityItem::fileURL((dir / "files" / "a b;$(touch x).txt").string()) });

    tapText("Save to Files");
    // The sheet presents the chooser inside a navigation controller. Tapping a folder pushes a
    // further level, which is why two controllers are on the stack before Save is tapped.
    auto nav = std::dynamic_pointer_cast<NavigationController>(sheet->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto chooser = std::dynamic_pointer_cast<FolderChooserViewController>(nav->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->subfolders(), (std::vector<std::string> { "Movies" })) << "hidden folders are left out";
    tapText("Movies");
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    tapText("Save");

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.type, ActivityType::SaveToFiles);
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the chooser and the sheet are gone";
    EXPECT_EQ(readFile(dir / "root" / "Movies" / "clip.mp4"), "kept") << "an existing file is never replaced";
    // The clash is settled by a number before the extension: clip.mp4 is taken, so the new copy
    // becomes clip 2.mp4.
    EXPECT_EQ(readFile(dir / "root" / "Movies" / "clip 2.mp4"), "new clip");
    EXPECT_EQ(readFile(dir / "root" / "Movies" / "a b;$(touch x).txt"), "odd name");
    EXPECT_FALSE(fs::exists(dir / "root" / "Movies" / "x"));
}

TEST_F(ActivityViewControllerTest, AFailedSaveLeavesNothingAndSaysSo)
{
    writeFile(dir / "files" / "first.mp4", "first");
    // The good file comes first on purpose. A save that copied items in turn and stopped at the
    // missing one would leave first.mp4 behind, which the check below rules out.
    auto items = std::vector<ActivityItem> { ActivityItem::fileURL((dir / "files" / "first.mp4").string()),
        ActivityItem::fileURL((dir / "files" / "missing.mp4").string()) };
    auto saved = ActivityViewController::saveItems(items, dir / "root");
    ASSERT_TRUE(saved.isError());
    EXPECT_EQ(saved.error().code, ENOENT);
    EXPECT_FALSE(fs::exists(dir / "root" / "first.mp4")) << "all or nothing";
    EXPECT_TRUE(ActivityViewController::saveItems(items, dir / "files" / "first.mp4").isError()) << "not a folder";

    // Through the sheet, the failure reaches the completion as not completed.
    present(items);
    // Save is tapped without opening a folder, so the target is the files root the chooser starts
    // in.
    tapText("Save to Files");
    tapText("Save");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.completed);
    ASSERT_TRUE(outcome.error.has_value());
}

TEST_F(ActivityViewControllerTest, ASaveKilledBeforeTheFileIsWholeLeavesOnlyAStagedFileTheSweepRemoves)
{
    writeFile(dir / "files" / "clip.mp4", std::string(1 << 20, 'c'));
    fs::create_directories(dir / "saved");
    // The save runs in a child process because it has to be killed. The environment variable is
    // set only in the child, so the test process keeps running normally, and _exit skips the test
    // framework's own cleanup should the save return.
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TOVANIQUE_SIGNAL_AT_COMMIT", "1", 1);
        (void)ActivityViewController::saveItems({ ActivityItem::fileURL((dir / "files" / "clip.mp4").string()) }, dir / "saved");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by SIGKILL proves that the save was cut short, since a finished one would have exited
    // with 0. That signal cannot be caught, so no cleanup code in the child had a chance to run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "saved"))
        left.push_back(entry.path().filename().string());
    // Exactly one entry may remain, and it must bear a staging name, so a partly written file
    // never shows up as clip.mp4.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(StagedFile::isStagingName(left[0])) << left[0];
    EXPECT_EQ(StagedFile::sweepStale(dir / "saved", false), 1u);
    EXPECT_TRUE(fs::is_empty(dir / "saved"));
}

TEST_F(ActivityViewControllerTest, CopyPutsThePathsOnThePasteboardAndCancelReportsNothingDone)
{
    // This test writes no file at the path, because Copy is checked only for the strings it puts
    // on the pasteboard.
    const std::string path = (dir / "files" / "clip.mp4").string();
    present({ ActivityItem::fileURL(path), ActivityItem::text("note") });
    tapText("Copy");
    EXPECT_EQ(Pasteboard::general().strings(), (std::vector<std::string> { path, "note" }));
    EXPECT_EQ(outcome.type, ActivityType::CopyToPasteboard);
    EXPECT_TRUE(outcome.completed);

    outcome = {};
    present({ ActivityItem::fileURL(path) });
    // The point lies above the panel, on the dimmed area. Cancelling still calls the handler once,
    // with an empty type and completed false.
    driver->tap(Point { 200, 100 });
    driver->advance(1);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.type, "");
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ActivityViewControllerTest, OpenWithDefaultAppPassesThePathAsOneArgumentWithoutAShell)
{
    // A stand-in for xdg-open that writes down how many arguments it got and the first.
    const fs::path opener = dir / "opener";
    // The script writes its argument count and first argument to a file named after itself with
    // .out added. One intact path gives 1 and then the path; splitting this name at its spaces
    // would give a count of at least 4.
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out\"\n");
    ::chmod(opener.c_str(), 0755);
    DefaultAppLauncher::setOpener({ opener.string() });
    const fs::path odd = dir / "files" / "-rf a b;$(touch y)'.mp4";
    writeFile(odd, "x");

    present({ ActivityItem::fileURL(odd.string()) });
    tapText("Open with Default App");
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.type, ActivityType::OpenWithDefaultApp);
    EXPECT_EQ(readFile(opener.string() + ".out"), "1\n" + odd.string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "files" / "y"));

    // A program that fails is reported as a failure.
    outcome = {};
    // The standard false command starts normally and exits with a nonzero status, so this covers a
    // program that runs and fails, not one that cannot be found.
    DefaultAppLauncher::setOpener({ "false" });
    present({ ActivityItem::fileURL(odd.string()) });
    tapText("Open with Default App");
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(outcome.completed);
    EXPECT_TRUE(outcome.error.has_value());
}

TEST_F(ActivityViewControllerTest, OnATabletTheSheetIsAPopoverAtItsAnchor)
{
    Screen::main().configure(Screen::tablet());
    // The driver is replaced after the screen is configured, because Window::create reads the
    // screen's bounds and traits only once. The fixture's root belonged to the earlier window, so
    // a new one is made as well.
    driver = std::make_unique<UITestDriver>();
    root = ViewController::create();
    driver->window().setRootViewController(root);
    auto button = View::create(Rect(900, 60, 44, 44));
    root->view()->addSubview(button);
    auto sheet = ActivityViewController::create({ ActivityItem::fileURL("/tmp/a.mp4") });
    ASSERT_NE(sheet->popoverPresentationController(), nullptr);
    sheet->popoverPresentationController()->setSourceView(button);
    root->presentViewController(sheet, false);
    EXPECT_EQ(sheet->popoverPresentationController()->arrowDirection(), PopoverArrowDirectionUp);
    // The button starts at y 60 and is 44 high, so its bottom edge is at 104, where the bubble
    // with its upward arrow begins.
    EXPECT_EQ(sheet->popoverPresentationController()->bubbleFrame().minY(), 104);
    EXPECT_NE(driver->findByText("Save to Files"), nullptr);
}

// Callers anchor the sheet on every device, as the phone platform lets them: on a
// phone the popover adapts to the panel at the bottom and the anchor goes unused.
TEST_F(ActivityViewControllerTest, OnAPhoneAnAnchoredSheetIsThePanelAtTheBottom)
{
    auto button = View::create(Rect(300, 60, 44, 44));
    root->view()->addSubview(button);
    auto sheet = ActivityViewController::create({ ActivityItem::fileURL("/tmp/a.mp4") });
    auto popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    popover->setSourceView(button);
    popover->sourceRect = button->bounds();
    EXPECT_EQ(popover->adaptivePresentationStyle(), ModalPresentationStyle::Custom) << "known before it is shown";
    root->presentViewController(sheet, false);
    EXPECT_EQ(popover->presentationStyle(), ModalPresentationStyle::Custom);
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionUnknown);
    auto row = driver->findByText("Save to Files");
    ASSERT_NE(row, nullptr);
    // The row's own bounds start at its local origin, so they are converted to window coordinates
    // before being compared with the window's height and width.
    const Rect onScreen = row->convertRectToView(row->bounds(), &driver->window());
    EXPECT_GT(onScreen.minY(), driver->window().bounds().height() / 2) << "the panel stands at the bottom";
    EXPECT_EQ(onScreen.width(), driver->window().bounds().width());

    // The dim behind the panel cancels, as before.
    driver->tap(Point { 195, 100 });
    driver->advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}
