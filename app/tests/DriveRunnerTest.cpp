// Running drive scripts against toolkit screens: each step reaches what a user's
// finger would, waits follow the main loop's clock (and real time for workers), the
// first failing step stops the run with a report, and files are never overwritten.

#include "app/DriveRunner.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace tov;

namespace {

// One object is both data source and delegate, so a test can change what the list shows and read
// back what was picked through the fixture's single reference to it.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return count; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Cells are looked up and created under the same "row" identifier. A cell scrolled out of
        // view can then be handed back here, and a new one is made only when the lookup gives
        // null.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = TableViewCell::create(TableViewCellStyle::Default, "row");
        // The text is set on both paths because a reused cell still carries the text of its former
        // row. Index paths count from 0, so row 0 reads "Row 1".
        cell->textLabel()->setText("Row " + std::to_string(path.row + 1));
        return cell;
    }
    // Picks are kept counted from 1, like the row texts and the script's own numbering: tap-cell 2
    // picks index 1 and leaves 2 here.
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path.row + 1); }
    std::vector<int64_t> selected;
    // A test that changes this must call reloadData() on the table afterwards. Ten rows are more
    // than the table shows at once, which gives the drags something to scroll.
    int64_t count { 10 };
};

// What one run left behind, copied out so that a test can look at it after the runner and its
// streams are gone.
struct Outcome {
    bool passed { false };
    // Stays 0 when no step failed; otherwise it is the script line, counted from 1 and including
    // comment lines.
    int failedLine { 0 };
    std::string out;
    std::string report;
};

// Reads in binary mode so that the bytes compare exactly as stored, with no newline translation. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts newline characters, so a last line without one is left out: "a\nb" gives 1.
size_t lineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A screen under a navigation bar with two image-less items on the right and one on
// the left, a button, a long-press target, a text field, a list, a tap target and a
// pinch area; every touch it takes is counted.
class DriveRunnerTest : public ::testing::Test {
protected:
    // The pieces are laid out without overlap so that a coordinate in a script belongs to one of
    // them. From top to bottom they span y 120-164 (button and hold label), 180-220 (field),
    // 240-460 (list), 480-660 (pinch area) and 680-720 (tap target). Moving one means checking the
    // points used in the scripts, such as 195,570 and 195,700.
    void SetUp() override
    {
        // The application object is shared by all tests in the process, so it is reset before
        // anything is built and again in TearDown.
        Application::shared().reset();
        screen = ViewController::create();
        screen->setTitle("Screen");
        // The item's view has no text, so a script has to reach it by its side and position. The
        // name is captured by value because the recognizer's handler runs long after this call has
        // returned.
        auto barItem = [this](const std::string& name) {
            auto view = View::create(Rect(0, 0, 30, 30));
            view->addGestureRecognizer(TapGestureRecognizer::create([this, name](GestureRecognizer&) { touched.push_back(name); }));
            return BarButtonItem::createWithCustomView(view);
        };
        screen->navigationItem()->setLeftBarButtonItems({ barItem("left 1") });
        // The order here sets the numbers a script uses: tap-bar right 2 must reach the second
        // item of this list.
        screen->navigationItem()->setRightBarButtonItems({ barItem("right 1"), barItem("right 2") });
        auto window = Window::create(Rect(0, 0, 390, 844));
        // The navigation controller supplies the bar that the items above appear in, so the screen
        // is not made the root directly.
        window->setRootViewController(NavigationController::create(screen));
        driver = std::make_unique<UITestDriver>(window);

        View& root = *screen->view();
        auto start = Button::buttonWithType(ButtonType::System);
        start->setFrame(Rect(20, 120, 150, 44));
        start->setTitle("Start", ControlStateNormal);
        start->addAction([this](Control&) { touched.push_back("Start"); }, ControlEventTouchUpInside);
        root.addSubview(start);
        auto hold = Label::create(Rect(200, 120, 150, 44));
        hold->setText("Hold");
        hold->userInteractionEnabled = true;
        hold->addGestureRecognizer(LongPressGestureRecognizer::create([this](GestureRecognizer& r) {
            // Only the start of the press is recorded, so later states of the same press do not
            // add a second "Hold".
            if (r.state() == GestureState::Began)
                touched.push_back("Hold");
        }));
        root.addSubview(hold);
        field = TextField::create(Rect(20, 180, 350, 40));
        field->setPlaceholder("Name");
        root.addSubview(field);
        table = TableView::create(Rect(0, 240, 390, 220));
        table->setDataSource(rows);
        table->setDelegate(rows);
        root.addSubview(table);
        auto pinchArea = View::create(Rect(0, 480, 390, 180));
        // The handler overwrites the value on each call, so what remains after a pinch is its last
        // scale.
        pinchArea->addGestureRecognizer(PinchGestureRecognizer::create(
            [this](GestureRecognizer& r) { pinchScale = static_cast<PinchGestureRecognizer&>(r).scale(); }));
        root.addSubview(pinchArea);
        auto target = View::create(Rect(150, 680, 90, 40));
        target->addGestureRecognizer(TapGestureRecognizer::create([this](GestureRecognizer&) { touched.push_back("target"); }));
        root.addSubview(target);
        // Settles the main loop, so that the first step of a test meets a finished screen.
        driver->runUntilIdle();
    }

    void TearDown() override
    {
        // The driver works on the window, so it goes before the application is reset.
        driver.reset();
        Application::shared().reset();
    }

    // Parses and runs one script on the fixture's driver. Each call gets a new runner and new
    // streams, but the screen and the main loop's clock carry over, so a second call in a test
    // starts where the first one ended. A script that does not parse is reported as a test failure
    // without ending the call.
    Outcome drive(const std::string& text, bool realTime = false)
    {
        const DriveScript script = DriveScript::parse(text);
        EXPECT_TRUE(script.isValid());
        std::ostringstream out;
        std::ostringstream report;
        DriveRunner runner(*driver, out, report, { realTime });
        Outcome run;
        // The run has to come first: the failed line and both streams are filled by it and copied
        // only afterwards.
        run.passed = runner.run(script);
        run.failedLine = runner.failedLine();
        run.out = out.str();
        run.report = report.str();
        return run;
    }

    std::shared_ptr<ViewController> screen;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TextField> field;
    std::shared_ptr<TableView> table;
    // Starts at 1, the scale of a pinch that has not moved, so a pinch that never arrives cannot
    // pass for the expected 3.
    double pinchScale { 1 };
    // Names in the order the touches arrived; tests compare the order as well as the content.
    std::vector<std::string> touched;
};

}

TEST_F(DriveRunnerTest, EachStepReachesWhatAFingerWouldAndPrintsOneLine)
{
    // The order matters in two places. The field, found by its placeholder, must be tapped before
    // text can be typed, and the drag comes last so that tap-cell 2 meets the list unscrolled.
    const Outcome run = drive(
        "tap \"Start\"\n"
        "tap-bar left\n"
        "tap-bar right 2\n"
        "# the list's second row\n"
        "tap-cell 2\n"
        "tap 195,700\n"
        "long-press \"Hold\"\n"
        "pinch 195,570 50 150\n"
        "tap \"Name\"\n"
        "type \"Clip 1\"\n"
        "expect \"Clip 1\"\n"
        "drag 195,440 195,300\n");
    EXPECT_TRUE(run.passed) << run.out << run.report;
    EXPECT_EQ(run.failedLine, 0);
    EXPECT_EQ(touched, (std::vector<std::string> { "Start", "left 1", "right 2", "target", "Hold" }));
    EXPECT_EQ(rows->selected, (std::vector<int64_t> { 2 }));
    EXPECT_EQ(field->text(), "Clip 1");
    // The fingers go from 50 to 150 apart, so the scale ends at 150 / 50 = 3.
    EXPECT_NEAR(pinchScale, 3.0, 0.01);
    EXPECT_GT(table->contentOffset().y, 50) << "the drag scrolled the list";
    EXPECT_EQ(lineCount(run.out), 11u) << run.out;
    EXPECT_NE(run.out.find("line 1: tap \"Start\": ok\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line 5: tap-cell 2: ok\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.report.empty());
}

TEST_F(DriveRunnerTest, AStepThatCannotLandFailsWithItsReason)
{
    // Spans y 100-170 and so lies over the Start button at 120-164. The button's text can still be
    // found, but a finger there would land on this view instead.
    auto cover = View::create(Rect(0, 100, 390, 70));
    screen->view()->addSubview(cover);
    struct Case {
        const char* script;
        const char* reason;
    };
    // The cases fail for different causes: "Row 99" does not exist, while "Row 9" does but lies
    // below the five rows on show. The window is 390 wide, so x 400 is outside it, and a drag is
    // refused for its starting point alone. Typing fails because no field has been tapped.
    const Case cases[] = {
        { "tap \"Nowhere\"", "\"Nowhere\" is not visible" },
        { "long-press \"Row 99\"", "\"Row 99\" is not visible" },
        { "tap \"Start\"", "\"Start\" is covered by View" },
        { "tap-cell 11", "only 5 cell(s) are visible" },
        { "tap-bar right 3", "the navigation bar has 2 item(s) on the right" },
        { "tap 400,10", "400,10 is off the screen" },
        { "drag 10,-5 10,100", "10,-5 is off the screen" },
        { "type \"x\"", "nothing takes typed text" },
        { "expect \"Row 9\"", "\"Row 9\" is not visible" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Outcome run = drive(c.script);
        EXPECT_FALSE(run.passed);
        EXPECT_EQ(run.failedLine, 1);
        // The output repeats the script line as written before giving the reason.
        EXPECT_NE(run.out.find(std::string("line 1: ") + c.script + ": failed: " + c.reason), std::string::npos) << run.out;
    }
    // A step that fails must do so before it sends a touch, so nothing on the shared screen has
    // been recorded over all the cases.
    EXPECT_TRUE(touched.empty());

    // Done after the table of cases, because they need the bar and the list that are now taken
    // away.
    screen->navigationController()->setNavigationBarHidden(true);
    EXPECT_NE(drive("tap-bar left").out.find("no navigation bar is visible"), std::string::npos);
    table->removeFromSuperview();
    EXPECT_NE(drive("tap-cell 1").out.find("no cell of a table or collection view is visible"), std::string::npos);
}

// A drag by a percentage moves a list by that share of how far it scrolls, however
// long the list (as a timeline's video spreads wider on a wider screen), and the list
// stays where the finger put it instead of coasting on.
TEST_F(DriveRunnerTest, ADragByAPercentageMovesTheSameShareOfAnyListAndStaysThere)
{
    struct Case {
        int64_t rows;
        const char* script;
        double share;
    };
    // The same share is tried on lists of different length and with different drag times, so
    // neither may affect where the list ends up. The offset is negative because the finger moves
    // up, which scrolls the list forward.
    const Case cases[] = {
        { 10, "drag \"TableView\" 0,-50% 0.5", 0.5 },
        { 20, "drag \"TableView\" 0,-50% 1", 0.5 },
        { 20, "drag \"TableView\" 0,-25% 0.5", 0.25 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows: " + c.script);
        rows->count = c.rows;
        table->reloadData();
        // The previous case left the list scrolled, so each one starts again from the top.
        table->setContentOffset(table->minimumContentOffset());
        driver->runUntilIdle();
        // The extent is how far the offset can travel, not the height of the content. It must
        // exceed 100 so that even the quarter share, above 25, stands clear of the tolerance of
        // 12.
        const double extent = table->maximumContentOffset().y - table->minimumContentOffset().y;
        ASSERT_GT(extent, 100);
        const Outcome run = drive(c.script);
        ASSERT_TRUE(run.passed) << run.out << run.report;
        // Gives any coasting two seconds to show itself before the offset is measured.
        driver->advance(2);
        const double moved = table->contentOffset().y - table->minimumContentOffset().y;
        // The pan takes over after a few points of finger travel (its first move).
        EXPECT_NEAR(moved, c.share * extent, 12) << "of " << extent;
    }
    EXPECT_TRUE(rows->selected.empty()) << "a drag is no tap";

    // The list does not scroll sideways, so a horizontal percentage has nothing to be a share of.
    // The step has to fail instead of passing without moving anything.
    const Outcome flat = drive("drag \"TableView\" 50%,0");
    EXPECT_FALSE(flat.passed);
    EXPECT_NE(flat.out.find("\"TableView\" has no extent to take a percentage of along that axis"), std::string::npos) << flat.out;
}

TEST_F(DriveRunnerTest, WaitsFollowTheMainLoopClockAndTheFirstFailureStopsTheRunWithAReport)
{
    auto ready = Label::create(Rect(20, 700, 200, 30));
    ready->setText("Ready");
    // Hidden at first, so that only the timers below can bring it into view.
    ready->setHidden(true);
    screen->view()->addSubview(ready);
    // A text from outside (a file's name) that a terminal would obey.
    auto outside = Label::create(Rect(20, 740, 200, 30));
    outside->setText("clip\x1b[2J.mp4");
    screen->view()->addSubview(outside);
    // Shown 2 s after it is asked for, and gone 3 s later: timers on the main loop.
    touched.clear();
    // Shared with the button's action, which adds one per tap, so the taps of both runs can be
    // counted at the end.
    auto starts = std::make_shared<int>(0);
    std::static_pointer_cast<Button>(driver->findVisible("Start").front())->addAction([ready, starts](Control&) {
        ++*starts;
        // Both timers count from the tap. They hold the label by value, which keeps it alive until
        // they fire.
        RunLoop::main().postAfter(2, [ready] { ready->setHidden(false); });
        RunLoop::main().postAfter(5, [ready] { ready->setHidden(true); });
    },
        ControlEventTouchUpInside);

    // The wait gives up after 1.5 s, before the timer at 2 s shows the label.
    const Outcome early = drive("tap \"Start\"\nwait \"Ready\" 1.5\n");
    EXPECT_FALSE(early.passed);
    EXPECT_EQ(early.failedLine, 2);
    EXPECT_NE(early.out.find("line 2: wait \"Ready\" 1.5: failed: \"Ready\" is not visible after 1.5 s"), std::string::npos) << early.out;
    // Runs the clock past both timers of the first tap. Left pending, they would show and hide the
    // label in the middle of the next run.
    driver->advance(10);

    const double before = RunLoop::main().now();
    // From the tap, the label shows at 2 s, within the 3 s allowed, and goes at 5 s, within the
    // next 4. The wait for "Never" then uses up its 1 s, which makes at least 6 s on the clock and
    // stops the run before the screenshot.
    const Outcome run = drive(
        "tap \"Start\"\n"
        "wait \"Ready\" 3\n"
        "wait-gone \"Ready\" 4\n"
        "expect \"Start\"\n"
        "wait \"Never\" 1\n"
        "screenshot never.png\n");
    EXPECT_FALSE(run.passed);
    EXPECT_EQ(run.failedLine, 5);
    EXPECT_EQ(lineCount(run.out), 5u) << "nothing after the failing step runs: " << run.out;
    EXPECT_NE(run.out.find("line 2: wait \"Ready\" 3: ok after 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line 5: wait \"Never\" 1: failed: \"Never\" is not visible after 1 s\n"), std::string::npos) << run.out;
    EXPECT_GE(RunLoop::main().now() - before, 6.0) << "the clock ran through both waits and the failed one";
    EXPECT_FALSE(std::filesystem::exists("never.png"));

    // Searching backwards from position 0 can only match at the start, so this checks that the
    // report opens with this line.
    EXPECT_EQ(run.report.rfind("tovanique: the drive stopped at line 5 (wait \"Never\" 1): \"Never\" is not visible after 1 s\n", 0), 0u) << run.report;
    // Leaves out the headline, so the texts must be found from the visible list onwards. If that
    // heading is absent, substr throws and the test fails.
    const std::string visible = run.report.substr(run.report.find("\nVisible: "));
    for (const char* text : { "\"Screen\"", "\"Start\"", "\"Name\"", "\"Row 5\"" })
        EXPECT_NE(visible.find(text), std::string::npos) << text << " in " << run.report;
    EXPECT_NE(run.report.find("\nView tree:\nWindow"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("TableViewCell"), std::string::npos) << run.report;
    // The escape character must be spelled out as the four characters \x1B, so the name stays
    // readable without acting on a terminal.
    EXPECT_NE(run.report.find("\"clip\\x1B[2J.mp4\""), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find('\x1b'), std::string::npos) << "no control character reaches the terminal";
    // One tap from each of the two runs.
    EXPECT_EQ(*starts, 2);
}

// A button shown before it takes taps (a picker's Next until its video is ready): a
// tap on it would do nothing, so a script waits until it is enabled.
TEST_F(DriveRunnerTest, WaitEnabledWaitsUntilATapWouldBeTaken)
{
    auto next = Button::buttonWithType(ButtonType::System);
    next->setFrame(Rect(20, 700, 150, 44));
    next->setTitle("Next", ControlStateNormal);
    next->setEnabled(false);
    next->addAction([this](Control&) { touched.push_back("Next"); }, ControlEventTouchUpInside);
    screen->view()->addSubview(next);
    touched.clear();

    // The first line passes because a disabled button is still visible; only the wait for it to be
    // enabled fails.
    const Outcome disabled = drive("expect \"Next\"\nwait-enabled \"Next\" 1\n");
    EXPECT_FALSE(disabled.passed);
    EXPECT_NE(disabled.out.find("line 2: wait-enabled \"Next\" 1: failed: \"Next\" is still disabled after 1 s"), std::string::npos)
        << disabled.out;

    // Set before the script starts, so the button is enabled about 2 s into a wait that allows 5.
    RunLoop::main().postAfter(2, [next] { next->setEnabled(true); });
    // The last line covers a text that is not there at all, which must be reported as not visible
    // and not as disabled.
    const Outcome run = drive("wait-enabled \"Next\" 5\ntap \"Next\"\nwait-enabled \"Missing\" 1\n");
    EXPECT_EQ(run.failedLine, 3);
    EXPECT_NE(run.out.find("line 1: wait-enabled \"Next\" 5: ok after 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"Missing\" is not visible after 1 s"), std::string::npos) << run.out;
    EXPECT_EQ(touched, std::vector<std::string> { "Next" });
}

TEST_F(DriveRunnerTest, AWaitGivesWorkersRealTimeWhileTheClockRuns)
{
    auto done = Label::create(Rect(20, 700, 200, 30));
    screen->view()->addSubview(done);
    // A worker that takes real time (as an export does) and reports on the main loop.
    std::thread worker([done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        RunLoop::main().post([done] { done->setText("Exported"); });
    });
    const double before = RunLoop::main().now();
    // Real time is switched on here. A clock that merely jumped ahead could use up the 5 s before
    // the worker's 150 ms had passed.
    const Outcome run = drive("wait \"Exported\" 5\n", true);
    // A thread object destroyed while still joinable ends the whole process, so it is joined
    // before the checks.
    worker.join();
    EXPECT_TRUE(run.passed) << run.out << run.report;
    EXPECT_LT(RunLoop::main().now() - before, 5.0) << "the wait ended when the text came, not at its limit";
}

TEST_F(DriveRunnerTest, ScreenshotsAndDumpsAreNewFilesAndNeverOverwrite)
{
    const auto folder = tov::test::TemporaryDeviceHome::path();
    const auto shot = folder / "screen.png";
    const auto tree = folder / "tree.txt";
    const auto kept = folder / "kept.png";
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // script runs.
    std::ofstream(kept) << "keep me";

    const Outcome run = drive("screenshot \"" + shot.string() + "\"\ndump \"" + tree.string() + "\"\n");
    EXPECT_TRUE(run.passed) << run.out << run.report;
    // The eight bytes that open every PNG file, which shows that an image was written and not just
    // a file with that name.
    EXPECT_EQ(readFile(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(readFile(tree), driver->dump());
    EXPECT_NE(readFile(tree).find("TextField"), std::string::npos);

    // One file was there before any script ran and the other was written by the run above. Neither
    // may be replaced, whether by a screenshot or by a dump.
    for (const auto& taken : { kept, tree }) {
        SCOPED_TRACE(taken.string());
        const std::string before = readFile(taken);
        const Outcome again = drive(std::string(taken == kept ? "screenshot" : "dump") + " \"" + taken.string() + "\"\n");
        EXPECT_FALSE(again.passed);
        EXPECT_NE(again.out.find("failed: "), std::string::npos);
        EXPECT_EQ(readFile(taken), before);
    }
    // A missing parent folder makes the step fail; it must not be created on the way.
    const Outcome nowhere = drive("dump \"" + (folder / "missing" / "tree.txt").string() + "\"\n");
    EXPECT_FALSE(nowhere.passed);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}
