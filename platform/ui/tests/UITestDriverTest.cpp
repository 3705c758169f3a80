/*
 * Exercises the driver that plays the part of a host: it finds views, taps, types, fires the
 * application's life-cycle events and compares a window's dump with a stored file. Each test
 * builds its own driver, adds views to its window or sets a delegate, and then checks what those
 * recorded. Driver and delegate meet in the one shared Application, so the fixture resets it
 * around each test.
 */
#include "platform/ui/UITestDriver.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// A view that takes typed text, as a text field will.
class TextSink : public View {
public:
    static std::shared_ptr<TextSink> create(const Rect& frame) { return make<TextSink>(frame); }
    std::string className() const override { return "TextSink"; }
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override { value += text; }
    void deleteBackward() override
    {
        // pop_back on an empty string is undefined, so a backspace with nothing typed does
        // nothing. One byte goes, which is one character for the ASCII typed here.
        if (!value.empty())
            value.pop_back();
    }
    std::string visibleText() const override { return value; }
    std::string value;

protected:
    friend class View;
    TextSink() = default;
};

// Writes down each call in the order it arrives, so a single comparison checks order, omissions
// and repeats together.
class Lifecycle : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    void applicationDidFinishLaunching() override { calls.push_back("launch"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
};

std::string expectedPath(const std::string& name)
{
    return tov::test::sourcePath("platform/ui/tests/expected/" + name).string();
}

}

class UITestDriverTest : public ::testing::Test {
protected:
    // Resetting on both sides means a test neither inherits shared state nor hands its own on. The
    // body's local driver is already destroyed when TearDown runs.
    void SetUp() override { Application::shared().reset(); }
    void TearDown() override { Application::shared().reset(); }
};

TEST_F(UITestDriverTest, FindsVisibleViewsByIdentifierLabelAndText)
{
    UITestDriver driver;
    auto title = Label::create(Rect(0, 100, 200, 30));
    title->setText("Compress Video");
    title->accessibilityIdentifier = "title";
    auto hidden = Label::create(Rect(0, 200, 200, 30));
    hidden->setText("Secret");
    hidden->accessibilityLabel = "secret";
    // Text and label are both set on this view, so being hidden is what makes the two searches for
    // it come back null.
    hidden->setHidden(true);
    auto button = View::create(Rect(0, 300, 100, 44));
    button->accessibilityLabel = "Done";
    driver.window().addSubview(title);
    driver.window().addSubview(hidden);
    driver.window().addSubview(button);
    EXPECT_EQ(driver.findByIdentifier("title"), title);
    EXPECT_EQ(driver.findByText("Compress Video"), title);
    EXPECT_EQ(driver.findByLabel("Done"), button);
    EXPECT_EQ(driver.findByText("Secret"), nullptr) << "hidden views are not found";
    EXPECT_EQ(driver.findByLabel("secret"), nullptr);
    // The centre is 0 + 100 / 2 = 50 across and 300 + 44 / 2 = 322 down.
    EXPECT_EQ(driver.centerOf(*button), (Point { 50, 322 }));

    int taps = 0;
    button->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; }));
    driver.tap(*driver.findByLabel("Done"));
    EXPECT_EQ(taps, 1);
}

TEST_F(UITestDriverTest, TypesIntoTheFirstResponderWithBackspaces)
{
    UITestDriver driver;
    auto field = TextSink::create(Rect(0, 0, 100, 30));
    driver.window().addSubview(field);
    driver.type("ignored");
    EXPECT_EQ(field->value, "") << "nothing takes text before a first responder exists";
    ASSERT_TRUE(field->becomeFirstResponder());
    // The \b arrives as deleteBackward: abc becomes ab, and d then makes abd.
    driver.type("abc\bd");
    EXPECT_EQ(field->value, "abd");
    field->removeFromSuperview();
    EXPECT_EQ(driver.window().firstResponder(), nullptr) << "a view leaving the window gives up typing";
}

TEST_F(UITestDriverTest, FiresTheLifeCycleEventsAHostReports)
{
    UITestDriver driver;
    auto delegate = std::make_shared<Lifecycle>();
    // The delegate has to be set before launch, or the first call would be missed. Seven driver
    // calls give seven entries: entering the foreground does not report active by itself.
    Application::shared().setDelegate(delegate);
    driver.launch();
    driver.becomeActive();
    driver.resignActive();
    driver.enterBackground();
    driver.enterForeground();
    driver.becomeActive();
    driver.terminate();
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> { "launch", "active", "resign", "background", "foreground", "active", "terminate" }));
}

TEST_F(UITestDriverTest, ComparesTheDumpWithAnExpectedFile)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto header = View::create(Rect(0, 0, 320, 64));
    header->accessibilityIdentifier = "header";
    auto title = Label::create(Rect(16, 20, 288, 24));
    title->setText("Settings");
    header->addSubview(title);
    auto sink = TextSink::create(Rect(16, 80, 288, 44));
    sink->setHidden(true);
    driver.window().addSubview(header);
    driver.window().addSubview(sink);
    // An empty result means the dump matches the file; anything else is the message to show.
    const std::string result = UITestDriver::compareWithExpectedFile(driver.dump(), expectedPath("UITestDriverDump.txt"));
    EXPECT_EQ(result, "");
    // A missing file must give a message naming the variable to set. With the variable already
    // set, this check is skipped.
    if (!std::getenv("TOVANIQUE_REBASELINE")) {
        EXPECT_NE(UITestDriver::compareWithExpectedFile(driver.dump(), expectedPath("NoSuchFile.txt")).find("TOVANIQUE_REBASELINE=1"),
            std::string::npos);
    }
}
