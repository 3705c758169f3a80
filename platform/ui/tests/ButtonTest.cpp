/*
 * Exercises buttons in three ways: by asking for their values per state, by laying them out, and
 * by touching and drawing them in a driven window. The first kind needs no window, since titles
 * and colours are looked up from the state alone. Touch and screenshot tests add the button to the
 * driver's window first, because touches and drawing reach it through there. Expected positions
 * are worked out from the measured title size, so they do not depend on the font's exact widths.
 */
#include "platform/ui/Button.h"

#include "platform/ui/SystemColor.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

std::shared_ptr<Image> solidImage(int width, int height)
{
    // Four bytes for each pixel, all 0xFF, with rows packed at width * 4 bytes and no padding.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0xFF);
    return Image::fromPixels(width, height, pixels.data(), width * 4).value();
}

}

TEST(Button, ValuesForAStateFallBackToTheNormalState)
{
    auto button = Button::create(Rect(0, 0, 120, 44));
    EXPECT_EQ(button->titleLabel()->superview(), button) << "subviews added while constructing know their superview";
    button->setTitle("Normal", ControlStateNormal);
    button->setTitle("Pressed", ControlStateHighlighted);
    button->setTitle("On", ControlStateSelected);
    button->setTitleColor(Color::red(), ControlStateDisabled);
    struct Case {
        ControlStates state;
        std::string title;
    };
    // For a pair of flags with no title of its own, selected with highlighted takes the selected
    // title, while disabled with selected goes straight to the normal one and not to "On".
    const Case cases[] = {
        { ControlStateNormal, "Normal" },
        { ControlStateHighlighted, "Pressed" },
        { ControlStateSelected, "On" },
        { ControlStateSelected | ControlStateHighlighted, "On" },
        { ControlStateDisabled, "Normal" },
        { ControlStateDisabled | ControlStateSelected, "Normal" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(button->titleForState(c.state), c.title);
    }
    EXPECT_EQ(button->titleColorForState(ControlStateDisabled), Color::red());
    EXPECT_EQ(button->titleColorForState(ControlStateNormal), Color::white()) << "a custom button's default";

    // Changing the state must also refresh the label, not only the value that is looked up.
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "On");
    EXPECT_EQ(button->titleLabel()->text(), "On");
    // Selected is cleared first so that the state is disabled alone, the one the red colour was
    // set for.
    button->setSelected(false);
    button->setEnabled(false);
    EXPECT_EQ(button->titleLabel()->textColor(), Color::red());
}

TEST(Button, SystemButtonTakesTheTintAndFadesWhileHighlighted)
{
    UITestDriver driver;
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(Rect(20, 20, 100, 44));
    button->setTitle("Done", ControlStateNormal);
    driver.window().addSubview(button);
    button->setTintColor(Color::red());
    EXPECT_EQ(button->currentTitleColor(), Color::red());
    auto touch = driver.touchDown(driver.centerOf(*button));
    // No title colour was set, so the title follows the tint, at a fifth of its opacity while the
    // finger is down.
    EXPECT_EQ(button->currentTitleColor(), Color::red().withAlphaComponent(0.2));
    driver.touchUp({ touch });
    button->setEnabled(false);
    // Disabled, the title turns gray and the tint no longer counts.
    EXPECT_EQ(button->currentTitleColor(), SystemColor::systemGray());
}

TEST(Button, LaysOutImageAndTitleWithContentAndEdgeInsets)
{
    auto button = Button::create(Rect(0, 0, 200, 60));
    button->setImage(solidImage(20, 20), ControlStateNormal);
    button->setTitle("Go", ControlStateNormal);
    button->layoutIfNeeded();
    const Size title = button->titleLabel()->sizeThatFits({});
    // Image and title stand side by side without a gap and are centred as one block in the width
    // of 200. With a title 40 wide the block is 60, so the image starts at 70 and the title at 90.
    const double total = 20 + title.width;
    EXPECT_DOUBLE_EQ(button->imageView()->frame().minX(), 100 - total / 2);
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().minX(), 100 - total / 2 + 20);
    EXPECT_DOUBLE_EQ(button->imageView()->frame().midY(), 30);

    button->contentHorizontalAlignment = ControlContentHorizontalAlignment::Left;
    button->setContentEdgeInsets({ 0, 10, 0, 0 });
    button->setTitleEdgeInsets({ 0, 8, 0, 0 });
    button->setImageEdgeInsets({ 5, 0, 0, 0 });
    button->layoutIfNeeded();
    // The image's top inset of 5 leaves 55 of the 60 points, whose middle is 5 + 27.5 = 32.5; half
    // the image's height less gives 22.5. On the left only the content inset of 10 applies.
    EXPECT_EQ(button->imageView()->frame(), Rect(10, 32.5 - 10, 20, 20));
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().minX(), 10 + 8 + 20);

    const Size fit = button->intrinsicContentSize();
    // The button's own size counts the content inset but not the title's 8 or the image's 5, which
    // only shift the parts within it.
    EXPECT_DOUBLE_EQ(fit.width, 10 + 20 + title.width);
    EXPECT_DOUBLE_EQ(fit.height, std::max(20.0, title.height));
}

TEST(Button, TapSendsTouchUpInsideAndThePrimaryAction)
{
    UITestDriver driver;
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(Rect(20, 20, 100, 44));
    button->setTitle("Share", ControlStateNormal);
    // Lets the action show which control it was given as the sender.
    button->tag = 7;
    driver.window().addSubview(button);
    std::vector<int> tags;
    int primary = 0;
    button->addAction([&](Control& sender) { tags.push_back(sender.tag); }, ControlEventTouchUpInside);
    button->addAction([&](Control&) { ++primary; }, ControlEventPrimaryActionTriggered);
    // One tap must fire both events, each exactly once.
    driver.tap(*driver.findByText("Share"));
    EXPECT_EQ(tags, (std::vector<int> { 7 }));
    EXPECT_EQ(primary, 1);
}

TEST(Button, GlyphButtonsHaveTheirOwnSizeAndDrawInTheTint)
{
    UITestDriver driver(Window::create(Rect(0, 0, 100, 100)));
    driver.window().setBackgroundColor(Color::white());
    auto button = Button::buttonWithType(ButtonType::DetailDisclosure);
    // The size comes from the button type; no frame is set, and below only the centre.
    EXPECT_EQ(button->frame().size, (Size { 22, 22 }));
    button->setCenter({ 50, 50 });
    button->setTintColor(Color::blue());
    driver.window().addSubview(button);
    auto shot = driver.screenshot(2);
    // Needed before value() is used on the result.
    ASSERT_FALSE(shot.isError());
    // The circle's left edge is blue-ish; the middle of the ring's hole is not.
    const Color edge = shot.value()->colorAt({ 40, 50 });
    // The button spans 39 to 61, so x 40 is on the ring, just inside its left edge. The bounds are
    // loose because a thin curved line blends with the white behind it. The point 45, 45 is inside
    // the ring but off the centre, clear of the glyph, so it must be pure white.
    EXPECT_GT(edge.blueComponent(), 0.8);
    EXPECT_LT(edge.redComponent(), 0.6);
    EXPECT_EQ(shot.value()->colorAt({ 45, 45 }), Color::white());
}
