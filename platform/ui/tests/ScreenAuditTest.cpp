// The screen audit on small screens built to fail one check each: a button under a
// banner-sized view, a label too narrow for its text, an English text that has a
// translation, a unit drawn before its number, text under the status bar. Each
// finding names the screen (the owning controller's class) and the view; what lies
// behind a deliberate overlay and what a scroll view can bring out from under a bar
// pass, as does an accepted finding.

#include "platform/ui/ScreenAudit.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Overrides className because findings name the owning controller by it; the tests compare against
// this exact string.
class ResultScreen : public ViewController {
public:
    static std::shared_ptr<ResultScreen> create() { return std::shared_ptr<ResultScreen>(new ResultScreen); }
    std::string className() const override { return "ResultScreen"; }
};

std::shared_ptr<Button> makeButton(const std::string& title, const Rect& frame)
{
    auto button = Button::create(frame);
    button->setTitle(title, ControlStateNormal);
    return button;
}

std::shared_ptr<Label> makeLabel(const std::string& text, const Rect& frame)
{
    auto label = Label::create(frame);
    label->setText(text);
    return label;
}

// Turns findings into their readable form, one string each and in the audit's order.
std::vector<std::string> lines(const std::vector<ScreenAudit::Finding>& findings)
{
    std::vector<std::string> out;
    for (const auto& found : findings)
        out.push_back(found.toString());
    return out;
}

// Builds the failure message for the count checks, one finding per line, so a wrong number shows
// which findings there were. No findings give an empty string.
std::string joined(const std::vector<ScreenAudit::Finding>& findings)
{
    std::string out;
    for (const auto& line : lines(findings))
        out += line + "\n";
    return out;
}

// Sets up a window of 390 by 844 with an empty ResultScreen as root. Tests add views to that
// screen and run the audit through the driver.
class ScreenAuditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().reset();
        window = Window::create(Rect(0, 0, 390, 844));
        // A phone's status bar and home indicator.
        window->setSafeAreaInsets({ 47, 0, 34, 0 });
        // With these insets the area free of system bars runs from y 47 to 844 - 34 = 810, which
        // is what the frames in the tests are placed against.
        screen = ResultScreen::create();
        window->setRootViewController(screen);
        // Given this window explicitly, so that the audit sees the insets set above.
        driver = std::make_unique<UITestDriver>(window);
    }
    void TearDown() override { Application::shared().reset(); }

    View& content() { return *screen->view(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<ResultScreen> screen;
    std::unique_ptr<UITestDriver> driver;
};

}

TEST_F(ScreenAuditTest, AButtonUnderABannerFailsNamingTheScreenTheButtonAndTheBanner)
{
    // The button spans x 20 to 190 and y 746 to 810, the banner x 35 to 355 and y 760 to 810. They
    // overlap by 155 by 50 points, including the button's centre at (105, 778).
    auto save = makeButton("Save to Photos", Rect(20, 746, 170, 64));
    content().addSubview(save);
    auto banner = View::create(Rect(35, 760, 320, 50));
    banner->accessibilityIdentifier = "bannerParentView";
    content().addSubview(banner);

    const auto findings = driver->audit();
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_EQ(findings[0].check, ScreenAudit::Check::Covered);
    EXPECT_EQ(findings[0].screen, "ResultScreen");
    // Compares pointers, so it must be this very button and not another one with the same title.
    EXPECT_EQ(findings[0].subject, save);
    const std::string line = findings[0].toString();
    // Only parts of the line are searched for, which leaves the rest of the wording free to
    // change.
    EXPECT_NE(line.find("covered: ResultScreen: Button \"Save to Photos\""), std::string::npos) << line;
    EXPECT_NE(line.find("id=bannerParentView"), std::string::npos) << line;

    // Above the banner it passes.
    save->setFrame(Rect(20, 690, 170, 64));
    EXPECT_TRUE(driver->audit().empty()) << joined(driver->audit());
}

TEST_F(ScreenAuditTest, ControlsBehindAFullOverlayPassAndAPartialOneFails)
{
    content().addSubview(makeButton("Export", Rect(20, 300, 170, 64)));
    auto segments = SegmentedControl::create({ "Free", "1:1", "4:3" }, Rect(20, 500, 300, 40));
    content().addSubview(segments);
    // A HUD's backdrop over the whole screen: the user is meant not to reach them.
    auto backdrop = View::create(window->bounds());
    // Added to the window after the screen's own view, so it lies over both controls.
    window->addSubview(backdrop);
    EXPECT_TRUE(driver->audit().empty()) << joined(driver->audit());

    // A toolbar over the last segment only is a collision.
    backdrop->removeFromSuperview();
    // Covers x 250 to 390. With three equal segments of 100 points the last one spans 220 to 320,
    // so its centre at 270 is hidden while the first two stay free. The Export button, ending at y
    // 364, is well clear of the bar.
    auto bar = View::create(Rect(250, 490, 140, 60));
    content().addSubview(bar);
    const auto findings = driver->audit();
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    // The finding names the whole segmented control, not the covered segment.
    EXPECT_EQ(findings[0].subject, segments);
}

TEST_F(ScreenAuditTest, AButtonOutsideItsParentsBoundsIsNotReachable)
{
    // The strip has no height, so the button at y 10 to 54 lies entirely outside it, although on
    // the screen it would take up y 610 to 654 with nothing on top.
    auto strip = View::create(Rect(0, 600, 390, 0));
    content().addSubview(strip);
    auto share = makeButton("Share", Rect(20, 10, 100, 44));
    strip->addSubview(share);
    const auto findings = driver->audit();
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_EQ(findings[0].subject, share);
    EXPECT_NE(findings[0].detail.find("outside its parent's bounds"), std::string::npos) << findings[0].detail;
}

TEST_F(ScreenAuditTest, CellsAScrollViewCanBringOutFromUnderABarPassButNotThoseItCannot)
{
    // Rows that run under a bottom bar but scroll clear of it: fine.
    auto list = ScrollView::create(Rect(0, 91, 390, 753));
    // The list is 753 high, so it can scroll by 1200 + 100 - 753 = 547 points. The row starts at
    // window y 791 to 851 and needs only 107 of them to end above the bar at y 744.
    list->setContentSize({ 390, 1200 });
    list->setContentInset({ 0, 0, 100, 0 });
    content().addSubview(list);
    auto last = makeButton("Row 12", Rect(0, 700, 390, 60));
    list->addSubview(last);
    auto bottomBar = View::create(Rect(0, 744, 390, 100));
    content().addSubview(bottomBar);
    EXPECT_TRUE(driver->audit().empty()) << joined(driver->audit());

    // A list that does not scroll cannot bring its last row out.
    list->setContentSize({ 390, 753 });
    list->setContentInset({});
    const auto findings = driver->audit();
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_EQ(findings[0].subject, last);
}

TEST_F(ScreenAuditTest, ClippedLabelsFailUnlessAccepted)
{
    // Each case builds one faulty label in the given parent and returns it, because that label
    // must be the subject of the finding, even where a surrounding view causes the fault.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Label>(View&)> make;
        ScreenAudit::Check check;
    };
    const Case cases[] = {
        { "an ellipsis", [](View& parent) {
             auto label = makeLabel("Keep the application in the foreground, 18.8%", Rect(20, 200, 150, 20));
             parent.addSubview(label);
             return label; },
            ScreenAudit::Check::Clipped },
        { "more lines than the label is tall", [](View& parent) {
             auto label = makeLabel("Keep the application in the foreground, 18.8%", Rect(20, 200, 150, 22));
             // Zero lifts the limit on lines, so the text wraps at 150 points and its height, not
             // its width, is what exceeds the frame.
             label->setNumberOfLines(0);
             label->setLineBreakMode(LineBreakMode::WordWrap);
             parent.addSubview(label);
             return label; },
            ScreenAudit::Check::Clipped },
        { "a clipping parent", [](View& parent) {
             // The box is 30 high and the label inside runs from y 15 to 45, so clipping cuts off
             // its lower 15 points.
             auto box = View::create(Rect(20, 200, 40, 30));
             box->setClipsToBounds(true);
             parent.addSubview(box);
             auto label = makeLabel("16:9", Rect(0, 15, 40, 30));
             box->addSubview(label);
             return label; },
            ScreenAudit::Check::Clipped },
        { "past the screen's edge", [](View& parent) {
             // Runs from x 360 to 460, 70 points past the window's width of 390.
             auto label = makeLabel("Delete", Rect(360, 200, 100, 30));
             parent.addSubview(label);
             return label; },
            ScreenAudit::Check::OffScreen },
        { "under the status bar", [](View& parent) {
             // Starts at y 30, above the lower edge of the status bar area at 47.
             auto label = makeLabel("Preview", Rect(20, 30, 100, 30));
             parent.addSubview(label);
             return label; },
            ScreenAudit::Check::UnderSystemBar },
        { "under the home indicator", [](View& parent) {
             // Ends at y 835, past 810 where the home indicator's area begins.
             auto label = makeLabel("Done", Rect(20, 805, 100, 30));
             parent.addSubview(label);
             return label; },
            ScreenAudit::Check::UnderSystemBar },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loops over a copy of the subviews, because removing a view changes the list that would
        // otherwise be iterated. Clearing first ensures that one finding can only come from the
        // current case.
        for (const auto& view : std::vector<std::shared_ptr<View>>(content().subviews()))
            view->removeFromSuperview();
        auto label = c.make(content());
        const auto findings = driver->audit();
        // Exactly one finding: a single fault must not be reported under several checks.
        ASSERT_EQ(findings.size(), 1u) << joined(findings);
        EXPECT_EQ(findings[0].check, c.check) << findings[0].toString();
        EXPECT_EQ(findings[0].subject, label);

        ScreenAudit::Options accepting;
        // Accepts by both screen and view, so the second audit of the same unchanged screen comes
        // back empty.
        accepting.isAccepted = [&](const ScreenAudit::Finding& found) { return found.screen == "ResultScreen" && found.subject == label; };
        EXPECT_TRUE(driver->audit(accepting).empty());
    }

    // The same texts with room pass.
    for (const auto& view : std::vector<std::shared_ptr<View>>(content().subviews()))
        view->removeFromSuperview();
    // The long text again, now with 350 by 60 points to wrap in.
    auto roomy = makeLabel("Keep the application in the foreground, 18.8%", Rect(20, 200, 350, 60));
    roomy->setNumberOfLines(0);
    content().addSubview(roomy);
    EXPECT_TRUE(driver->audit().empty()) << joined(driver->audit());
}

TEST_F(ScreenAuditTest, AnEnglishTextThatHasATranslationFailsInAnotherLanguage)
{
    content().addSubview(makeLabel("キャンセル", Rect(20, 200, 200, 30)));
    auto done = makeButton("Done", Rect(20, 300, 100, 44));
    content().addSubview(done);
    content().addSubview(SegmentedControl::create({ "Name", "時間" }, Rect(20, 400, 200, 40)));
    ScreenAudit::Options japanese;
    // Lists the English texts that count as untranslated when shown. "Cancel" is listed but
    // appears only in Japanese here, so just "Done" and "Name" are reported.
    japanese.untranslatedTexts = { "Cancel", "Done", "Name" };

    const auto findings = driver->audit(japanese);
    ASSERT_EQ(findings.size(), 2u) << joined(findings);
    EXPECT_EQ(findings[0].check, ScreenAudit::Check::Untranslated);
    // For a button the finding points at the title label that draws the text, not at the button.
    EXPECT_EQ(findings[0].subject, done->titleLabel());
    EXPECT_EQ(findings[1].check, ScreenAudit::Check::Untranslated);
    // The segment is identified by its quoted text in the message, since the test holds no view
    // for it.
    EXPECT_NE(findings[1].toString().find("\"Name\""), std::string::npos) << findings[1].toString();
    // The default options carry no such list, so the check has nothing to compare with.
    EXPECT_TRUE(driver->audit().empty()) << "in English the same texts are right";
}

TEST_F(ScreenAuditTest, ANumberWithItsUnitReadsLeftToRight)
{
    // A centred label lays Arabic text out right to left, which puts "GB" before
    // "73.10" unless the value is kept together.
    auto free = makeLabel("المساحة الخالية 73.10 GB", Rect(20, 200, 350, 30));
    free->setTextAlignment(TextAlignment::Center);
    content().addSubview(free);
    const auto findings = driver->audit();
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_EQ(findings[0].check, ScreenAudit::Check::UnitOrder);
    // The detail gives the order as drawn, with the unit first, although the string itself holds
    // "73.10 GB".
    EXPECT_NE(findings[0].detail.find("GB 73.10"), std::string::npos) << findings[0].detail;

    // U+202A opens a left-to-right embedding and U+202C closes it, so number and unit keep their
    // order inside the right-to-left text.
    free->setText("المساحة الخالية \u202A73.10 GB\u202C");
    EXPECT_TRUE(driver->audit().empty()) << joined(driver->audit());
    // A purely Latin text needs no such marks and must pass without them.
    free->setText("73.10 GB free");
    EXPECT_TRUE(driver->audit().empty()) << joined(driver->audit());
}
