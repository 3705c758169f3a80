#include "platform/ui/UITestDriver.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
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
        if (!value.empty())
            value.pop_back();
    }
    std::string visibleText() const override { return value; }
    std::string value;

protected:
    friend class View;
    TextSink() = default;
};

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

class Rows : public TableViewDataSource {
public:
    explicit Rows(int count)
        : m_count(count)
    {
    }
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return m_count; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = TableViewCell::create(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("Row " + std::to_string(path.row + 1));
        return cell;
    }

private:
    int m_count;
};

std::shared_ptr<Label> makeLabel(const std::string& text, const Rect& frame)
{
    auto label = Label::create(frame);
    label->setText(text);
    return label;
}

std::vector<std::string> texts(const std::vector<std::shared_ptr<View>>& views)
{
    std::vector<std::string> out;
    for (const auto& view : views)
        out.push_back(!view->visibleText().empty() ? view->visibleText() : view->accessibilityLabel);
    return out;
}

std::string expectedPath(const std::string& name)
{
    return (std::filesystem::path(TOV_UI_EXPECTED_DIR) / name).string();
}

}

class UITestDriverTest : public ::testing::Test {
protected:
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
    driver.type("abc\bd");
    EXPECT_EQ(field->value, "abd");
    field->removeFromSuperview();
    EXPECT_EQ(driver.window().firstResponder(), nullptr) << "a view leaving the window gives up typing";
}

TEST_F(UITestDriverTest, FiresTheLifeCycleEventsAHostReports)
{
    UITestDriver driver;
    auto delegate = std::make_shared<Lifecycle>();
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
    const std::string result = UITestDriver::compareWithExpectedFile(driver.dump(), expectedPath("UITestDriverDump.txt"));
    EXPECT_EQ(result, "");
    if (!std::getenv("TOVANIQUE_REBASELINE")) {
        EXPECT_NE(UITestDriver::compareWithExpectedFile(driver.dump(), expectedPath("NoSuchFile.txt")).find("TOVANIQUE_REBASELINE=1"),
            std::string::npos);
    }
}

TEST_F(UITestDriverTest, VisibleMeansOnScreenInsideEveryClipNotMerelyInTheTree)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto scroll = ScrollView::create(Rect(0, 100, 320, 100));
    scroll->setContentSize({ 320, 400 });
    scroll->addSubview(makeLabel("Half", Rect(0, 80, 100, 40)));
    scroll->addSubview(makeLabel("Below", Rect(0, 300, 100, 40)));
    auto faded = View::create(Rect(0, 300, 320, 50));
    faded->setAlpha(0);
    faded->addSubview(makeLabel("Faded", Rect(0, 0, 100, 40)));
    driver.window().addSubview(scroll);
    driver.window().addSubview(faded);
    driver.window().addSubview(makeLabel("Offscreen", Rect(400, 0, 100, 40)));
    driver.window().addSubview(makeLabel("Shown", Rect(10, 10, 100, 40)));
    driver.window().addSubview(makeLabel("Shown", Rect(10, 60, 100, 20)));

    // Half of "Half" is above the scroll view's lower edge (at 200).
    const auto half = driver.findVisible("Half");
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(driver.visibleRectOf(*half.front()), Rect(0, 180, 100, 20));
    EXPECT_EQ(driver.tapPointOf(*half.front()), (Point { 50, 190 }));
    for (const char* gone : { "Below", "Faded", "Offscreen", "Nothing" }) {
        SCOPED_TRACE(gone);
        EXPECT_TRUE(driver.findVisible(gone).empty());
    }
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string> { "Half", "Shown" }));

    scroll->setContentOffset({ 0, 250 });
    EXPECT_TRUE(driver.findVisible("Half").empty());
    EXPECT_EQ(driver.findVisible("Below").size(), 1u);
    EXPECT_EQ(driver.findVisible("Shown").size(), 2u) << "every visible match, in tree order";
}

TEST_F(UITestDriverTest, AViewIsReachableThroughTheAncestorThatTakesItsTouchesButNotUnderAnotherView)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(Rect(10, 10, 200, 44));
    button->setTitle("Start", ControlStateNormal);
    auto covered = makeLabel("Covered", Rect(10, 100, 200, 40));
    auto cover = View::create(Rect(0, 90, 320, 60));
    driver.window().addSubview(button);
    driver.window().addSubview(covered);
    driver.window().addSubview(cover);

    const auto start = driver.findVisible("Start");
    ASSERT_EQ(start.size(), 2u) << "the button and its title label";
    EXPECT_EQ(start.front(), button);
    for (const auto& view : start)
        EXPECT_TRUE(driver.isReachable(*view));
    EXPECT_EQ(driver.hitTest(driver.tapPointOf(*start.back())), button) << "the label takes no touches of its own";

    ASSERT_EQ(driver.findVisible("Covered").size(), 1u) << "covered is still visible";
    EXPECT_FALSE(driver.isReachable(*covered));
    EXPECT_EQ(driver.hitTest(driver.tapPointOf(*covered)), cover);
}

TEST_F(UITestDriverTest, NavigationBarItemsCountFromTheirSideOfTheFrontMostBar)
{
    auto first = ViewController::create();
    first->setTitle("First");
    auto second = ViewController::create();
    second->setTitle("Second");
    auto item = [](const std::string& name) { return BarButtonItem::createWithTitle(name); };
    second->navigationItem()->leftItemsSupplementBackButton = true;
    second->navigationItem()->setLeftBarButtonItems({ item("L1") });
    second->navigationItem()->setRightBarButtonItems({ item("R1"), item("R2") });
    auto navigation = NavigationController::create(first);
    auto window = Window::create(Rect(0, 0, 390, 844));
    window->setRootViewController(navigation);
    UITestDriver driver(window);
    EXPECT_TRUE(driver.navigationBarItems(false).empty());
    EXPECT_TRUE(driver.navigationBarItems(true).empty());

    navigation->pushViewController(second, false);
    driver.runUntilIdle();
    const auto left = driver.navigationBarItems(false);
    const auto right = driver.navigationBarItems(true);
    EXPECT_EQ(texts(left), (std::vector<std::string> { "First", "L1" })) << "the back button first";
    EXPECT_EQ(texts(right), (std::vector<std::string> { "R1", "R2" }));
    ASSERT_EQ(right.size(), 2u);
    EXPECT_GT(driver.tapPointOf(*right[0]).x, driver.tapPointOf(*right[1]).x) << "counted from the right edge";

    navigation->setNavigationBarHidden(true);
    driver.runUntilIdle();
    EXPECT_TRUE(driver.navigationBarItems(false).empty()) << "a hidden bar shows no items";
}

TEST_F(UITestDriverTest, ListCellsAreTheVisibleOnesOfTheFrontMostListTopToBottom)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 480)));
    auto rows = std::make_shared<Rows>(50);
    auto back = TableView::create(Rect(0, 0, 320, 480));
    back->setDataSource(rows);
    driver.window().addSubview(back);
    driver.runUntilIdle();
    ASSERT_FALSE(driver.frontMostListCells().empty());
    EXPECT_EQ(std::dynamic_pointer_cast<TableViewCell>(driver.frontMostListCells().front())->textLabel()->text(), "Row 1");

    // Rows of 44 points in a 100-point window onto them.
    auto fewRows = std::make_shared<Rows>(4);
    auto front = TableView::create(Rect(0, 200, 320, 100));
    front->setDataSource(fewRows);
    front->setContentOffset({ 0, 22 });
    driver.window().addSubview(front);
    driver.runUntilIdle();
    std::vector<std::string> shown;
    for (const auto& cell : driver.frontMostListCells())
        shown.push_back(std::dynamic_pointer_cast<TableViewCell>(cell)->textLabel()->text());
    EXPECT_EQ(shown, (std::vector<std::string> { "Row 1", "Row 2", "Row 3" })) << "a partly scrolled-out row still shows";

    front->setContentOffset({ 0, 60 });
    driver.runUntilIdle();
    shown.clear();
    for (const auto& cell : driver.frontMostListCells())
        shown.push_back(std::dynamic_pointer_cast<TableViewCell>(cell)->textLabel()->text());
    EXPECT_EQ(shown, (std::vector<std::string> { "Row 2", "Row 3", "Row 4" }));

    front->setHidden(true);
    EXPECT_GT(driver.frontMostListCells().size(), 3u) << "the table behind is front-most again";
}
