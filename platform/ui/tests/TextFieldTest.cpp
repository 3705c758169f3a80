/*
 * Drives text fields in a window through taps, typed strings and stepped time, and checks the
 * text, the delegate calls and the control events that result. Typed input passes the keyboard
 * type's filter and the delegate before it changes the text, while pasting skips the filter and
 * setting text from code sends no event. The keyboard is shared by the whole process, so each test
 * has to end editing and let the hide finish before the next one starts. Keyboard changes are
 * announced at once but complete only as the driver advances time.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Logs the begin, end and return calls in order. The questions about beginning and about changing
// text are answered without being logged, so they do not show up in calls.
class Recorder : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    bool allowBegin { true };
    bool allowReturn { true };
    std::string refuse;
    std::function<void(TextField&)> onEnd;
    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField& field) override
    {
        calls.push_back("didEnd");
        if (onEnd)
            onEnd(field);
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange, const std::string& s) override
    {
        // The empty check is needed because find on an empty string succeeds at position 0, which
        // would refuse every change.
        return refuse.empty() || s.find(refuse) == std::string::npos;
    }
    bool textFieldShouldReturn(TextField&) override
    {
        calls.push_back("shouldReturn");
        return allowReturn;
    }
};

struct Fixture {
    UITestDriver driver { Window::create(Rect(0, 0, 390, 844)) };
    std::shared_ptr<TextField> field = TextField::create(Rect(20, 100, 200, 34));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<std::string> events;

    Fixture()
    {
        // The bottom inset of 34 is added to the keyboard's height in the frames expected below.
        driver.window().setSafeAreaInsets({ 47, 0, 34, 0 });
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setDelegate(recorder);
        driver.window().addSubview(field);
        const std::pair<ControlEvent, const char*> names[] = { { ControlEventEditingDidBegin, "begin" },
            { ControlEventEditingChanged, "changed" }, { ControlEventEditingDidEnd, "end" } };
        for (auto [event, name] : names) {
            // A lambda cannot capture a structured binding before C++20, so it captures this copy
            // instead.
            std::string n = name;
            field->addAction([this, n](Control&) { events.push_back(n); }, event);
        }
    }
    // The body runs while the members still exist, so the "end" action set off by resigning can
    // still write to events.
    ~Fixture()
    {
        // Leave no keyboard behind for the next test.
        field->resignFirstResponder();
        // One second outlasts the keyboard's hide, which the tests here give 0.3 s.
        driver.advance(1);
    }
};

}

TEST(TextField, NumberPadTypesOnlyDigitsWhileCodeAndPasteCanSetAnything)
{
    Fixture f;
    f.field->keyboardType = KeyboardType::NumberPad;
    f.driver.tap(*f.field);
    EXPECT_TRUE(f.field->isFirstResponder());
    EXPECT_TRUE(f.field->isEditing());
    // The letter and the dot are dropped and the digits around them kept, so the run is filtered
    // character by character and not refused whole.
    f.driver.type("12a.3");
    EXPECT_EQ(f.field->text(), "123");
    // The on-screen keyboard's keys type the same way.
    auto seven = f.driver.findByLabel("7");
    ASSERT_TRUE(seven);
    f.driver.tap(*seven);
    f.driver.tap(*f.driver.findByLabel("Delete"));
    f.driver.tap(*f.driver.findByLabel("4"));
    // From "123", the 7 gives "1237", Delete takes it back to "123" and the 4 gives "1234".
    EXPECT_EQ(f.field->text(), "1234");
    EXPECT_EQ(f.driver.findByLabel("q"), nullptr) << "a number pad has no letters";

    Pasteboard::general().setString("12 fps");
    f.field->paste();
    EXPECT_EQ(f.field->text(), "123412 fps") << "pasted text is taken as it is";
    f.field->setText("x9");
    EXPECT_EQ(f.field->text(), "x9");
    // The five changes are the typed run, the 7, Delete, the 4 and the paste. A run typed in one
    // call counts as one change, however many characters it has.
    EXPECT_EQ(f.events, (std::vector<std::string> { "begin", "changed", "changed", "changed", "changed", "changed" }))
        << "typing and pasting send changes, setting by code does not";
}

TEST(TextField, KeyboardNotificationsCarryTheFrameASheetMovesAwayFrom)
{
    Fixture f;
    auto other = TextField::create(Rect(20, 200, 200, 34));
    f.driver.window().addSubview(other);
    std::vector<std::pair<std::string, Rect>> seen;
    auto center = NotificationCenter::defaultCenter();
    std::vector<ObserverToken> tokens;
    for (const char* name : { Keyboard::kWillShowNotification, Keyboard::kDidShowNotification, Keyboard::kWillHideNotification,
             Keyboard::kDidHideNotification }) {
        tokens.push_back(center->addObserverForName(name, nullptr, [&](const Notification& n) {
            // A notification without a frame is recorded as the null rect, so the comparison fails
            // instead of the test reading an empty optional.
            seen.push_back({ n.name, Keyboard::frameFromUserInfo(n.userInfo).value_or(Rect::null()) });
        }));
    }
    f.field->keyboardType = KeyboardType::NumberPad;
    ASSERT_TRUE(f.field->becomeFirstResponder());
    // Only the will-show has arrived, since the did-show waits until time is advanced.
    ASSERT_EQ(seen.size(), 1u);
    // The pad is 216 high plus the inset of 34, so its top is at 594 and its height is 250.
    const Rect padFrame(0, 844 - 216 - 34, 390, 216 + 34);
    EXPECT_EQ(seen[0], (std::pair<std::string, Rect> { Keyboard::kWillShowNotification, padFrame }));
    f.driver.advance(0.3);
    EXPECT_EQ(seen.back().first, Keyboard::kDidShowNotification);
    EXPECT_EQ(Keyboard::shared().view()->frame(), padFrame) << "the keyboard ends where the notification said";

    // Moving to a text field with letters: shown again, taller, never hidden between.
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_EQ(seen.back().first, Keyboard::kWillShowNotification);
    EXPECT_EQ(seen.back().second.height(), 260 + 34);
    EXPECT_TRUE(f.driver.findByLabel("q"));
    f.driver.advance(0.3);

    ASSERT_TRUE(other->resignFirstResponder());
    EXPECT_EQ(seen.back().first, Keyboard::kWillHideNotification);
    // 844 is the window's height, so the hidden keyboard's top edge lies on the window's bottom
    // edge.
    EXPECT_EQ(seen.back().second.minY(), 844) << "the end frame of a hide is below the window";
    f.driver.advance(0.3);
    EXPECT_EQ(seen.back().first, Keyboard::kDidHideNotification);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(Keyboard::shared().view()->superview(), nullptr);
    // The one hide is from resigning at the end, which confirms that moving between the fields
    // sent none.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.first == Keyboard::kWillHideNotification; }), 1);
}

TEST(TextField, DelegateDecidesOnBeginningChangesAndReturn)
{
    Fixture f;
    f.recorder->allowBegin = false;
    f.driver.tap(*f.field);
    EXPECT_FALSE(f.field->isFirstResponder());
    f.recorder->allowBegin = true;
    f.driver.tap(*f.field);
    EXPECT_TRUE(f.field->isEditing());

    f.recorder->refuse = "!";
    f.driver.type("Hi!");
    // The delegate is asked once for the whole string, so the "!" takes "Hi" down with it.
    EXPECT_EQ(f.field->text(), "") << "the whole typed run was refused";
    f.driver.type("Hi");
    EXPECT_EQ(f.field->text(), "Hi");

    f.recorder->allowReturn = false;
    int exits = 0;
    f.field->addAction([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    f.driver.type("\n");
    EXPECT_TRUE(f.field->isFirstResponder()) << "a refused return does nothing";
    f.recorder->allowReturn = true;
    f.driver.type("\n");
    // The refused return did not reach the end-on-exit action, or the count would be 2.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(f.field->isFirstResponder()) << "return with an end-on-exit action ends editing";
    // The refused tap left no didBegin, and both returns asked the delegate, the refused one
    // included.
    EXPECT_EQ(f.recorder->calls, (std::vector<std::string> { "didBegin", "shouldReturn", "shouldReturn", "didEnd" }));
    EXPECT_EQ(f.events.back(), "end");
}

TEST(TextField, ClearButtonPlaceholderAndSecureEntry)
{
    Fixture f;
    f.field->setPlaceholder("Name");
    f.field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    EXPECT_EQ(f.field->visibleText(), "Name");
    f.field->setText("Holiday");
    f.driver.runUntilIdle();
    EXPECT_EQ(f.driver.findByLabel("Clear text"), nullptr) << "shown only while editing";
    f.driver.tap(*f.field);
    auto clear = f.driver.findByLabel("Clear text");
    ASSERT_TRUE(clear);
    f.driver.tap(*clear);
    EXPECT_EQ(f.field->text(), "");
    EXPECT_TRUE(f.field->isFirstResponder());
    // "Holiday" was set from code and adds no event, so the one change comes from the clear
    // button.
    EXPECT_EQ(f.events, (std::vector<std::string> { "begin", "changed" }));

    f.field->setSecureTextEntry(true);
    f.field->keyboardType = KeyboardType::ASCIICapable;
    // The two escaped bytes are one UTF-8 character, ä, and must be dropped together, or half a
    // character would stay in the text.
    f.driver.type("p\xC3\xA4ss");
    EXPECT_EQ(f.field->text(), "pss") << "an ASCII keyboard has no accented letters";
    // Three bullets of three bytes each, one for each character of "pss".
    EXPECT_EQ(f.field->visibleText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    f.driver.type("\b");
    EXPECT_EQ(f.field->text(), "ps");
}

TEST(TextField, DelegateMayDropTheFieldWhenEditingEnds)
{
    // The shared fixture is not used because it keeps its own pointer to the field, which would
    // stop the field from being destroyed.
    UITestDriver driver(Window::create(Rect(0, 0, 390, 844)));
    auto field = TextField::create(Rect(20, 100, 200, 34));
    auto recorder = std::make_shared<Recorder>();
    field->setDelegate(recorder);
    driver.window().addSubview(field);
    std::weak_ptr<TextField> weak = field;
    recorder->onEnd = [&](TextField& f) {
        // The window and the local variable hold the field, and both let go here, in the middle of
        // the field's own resign call.
        f.removeFromSuperview();
        field.reset();
    };
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.type("abc");
    // The temporary from lock keeps the field alive until the call returns. It is gone by the next
    // statement, where weak must have expired.
    ASSERT_TRUE(weak.lock()->resignFirstResponder());
    EXPECT_TRUE(weak.expired());
    driver.advance(1);
    EXPECT_FALSE(Keyboard::shared().isVisible()) << "the keyboard went with the field";
}
