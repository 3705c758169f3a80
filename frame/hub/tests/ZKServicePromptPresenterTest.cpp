/*
 * Drives the presenter of service prompts through a simulated window, taps and keyboard. A request
 * goes in with its kind, texts, buttons and perhaps fields; an alert, sheet or full-screen page
 * comes up on a screen, and the tapped button's index goes back to the callback. present() itself
 * reports an error only when it cannot show anything. Both showing and closing take time, so each
 * test advances the driver before it looks at the result.
 */
#include "frame/hub/ZKServicePromptPresenter.h"

#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Builds a request with two buttons, the second in Cancel style, so an answer of 1 means the
// cancel button. Tests that need other buttons or fields replace them on the returned copy.
tov::PromptRequest request(tov::PromptRequest::Kind kind, const std::string& service)
{
    tov::PromptRequest r;
    r.kind = kind;
    r.service = service;
    r.title = "Title";
    r.message = "Message";
    r.buttons = { { "Allow", tov::PromptButton::Style::Default }, { "Ask App Not to Track", tov::PromptButton::Style::Cancel } };
    return r;
}

}

TEST(ZKServicePromptPresenter, AlertsAndSheetsAnswerWithTheChosenButtonAfterTheyHaveGone)
{
    struct Case {
        tov::PromptRequest::Kind kind;
        tov::AlertControllerStyle style;
    };
    const Case cases[] = {
        { tov::PromptRequest::Kind::Alert, tov::AlertControllerStyle::Alert },
        { tov::PromptRequest::Kind::Sheet, tov::AlertControllerStyle::ActionSheet },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        tov::UITestDriver driver;
        auto screen = ZKBaseViewController::create();
        driver.window().setRootViewController(screen);
        auto presenter = ZKServicePromptPresenter::create();
        std::optional<size_t> answer;
        // Records, inside the callback, whether the prompt had already left the screen. Looking
        // after the callback would not show the order, since the prompt is gone by then either
        // way.
        bool goneWhenAnswered = false;
        // The screen argument is null, so the presenter has to find the window's root screen by
        // itself.
        ASSERT_FALSE(presenter->present(request(c.kind, "tracking"), nullptr, [&](size_t index) {
                                  answer = index;
                                  goneWhenAnswered = screen->presentedViewController() == nullptr;
                              })
                         .isError());
        // Before this the alert may still be on its way up, so neither the lookup nor the tap
        // would be reliable.
        driver.advance(1);
        auto alert = std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->preferredStyle(), c.style);
        EXPECT_EQ(alert->title(), "Title");
        ASSERT_EQ(alert->actions().size(), 2u);
        // The Cancel style of the request's second button must reach the alert's second action,
        // with the order of buttons kept.
        EXPECT_EQ(alert->actions()[1]->style(), tov::AlertActionStyle::Cancel);
        driver.tap(*alert->buttonForAction(*alert->actions()[1]));
        driver.advance(1);
        EXPECT_EQ(answer, std::optional<size_t>(1));
        EXPECT_TRUE(goneWhenAnswered);
    }
}

TEST(ZKServicePromptPresenter, AFullScreenPageClosesByItsButtonOrWhenTheServiceTakesItDown)
{
    tov::UITestDriver driver;
    auto screen = ZKBaseViewController::create();
    driver.window().setRootViewController(screen);
    auto presenter = ZKServicePromptPresenter::create();
    auto page = request(tov::PromptRequest::Kind::FullScreen, "store");
    page.buttons = { { "Done", tov::PromptButton::Style::Default } };
    // A count instead of a flag, so that a second answer to the same prompt would show up as 2.
    int answers = 0;
    ASSERT_FALSE(presenter->present(page, screen, [&](size_t) { ++answers; }).isError());
    driver.advance(1);
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController()->modalPresentationStyle, tov::ModalPresentationStyle::FullScreen);
    auto done = driver.findByText("Done");
    ASSERT_TRUE(done);
    driver.tap(*done);
    driver.advance(1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(screen->presentedViewController());

    // The same request is presented again once the first page has closed, which also shows that
    // the presenter can be reused.
    ASSERT_FALSE(presenter->present(page, screen, [&](size_t) { ++answers; }).isError());
    driver.advance(1);
    // Here the service closes the page, matched by the request it passed in. No button was chosen,
    // so the callback must stay silent and the count remains 1 from the first round.
    presenter->dismiss(page);
    driver.advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(answers, 1);
}

TEST(ZKServicePromptPresenter, WithoutAScreenNothingIsShownAndTheServiceHearsAnError)
{
    // No test driver is made here, so there is no window with a root screen and the null argument
    // leaves the presenter nothing to present on.
    auto presenter = ZKServicePromptPresenter::create();
    EXPECT_TRUE(presenter->present(request(tov::PromptRequest::Kind::Alert, "rating"), nullptr, [](size_t) {}).isError());
}

TEST(ZKServicePromptPresenter, APageWithFieldsKeepsItsButtonsAboveTheKeyboard)
{
    // The mail composer's page: while the keyboard is up, Send, Save Draft and Cancel
    // stand in one row over it, each reachable by a tap; when it goes they stack again.
    tov::UITestDriver driver;
    auto screen = ZKBaseViewController::create();
    driver.window().setRootViewController(screen);
    auto presenter = ZKServicePromptPresenter::create();
    auto page = request(tov::PromptRequest::Kind::FullScreen, "mail");
    page.buttons = { { "Send", tov::PromptButton::Style::Default }, { "Save Draft", tov::PromptButton::Style::Default },
        { "Cancel", tov::PromptButton::Style::Cancel } };
    page.fields = { { "Subject", "Hello", false }, { "Body", "Device lines", true } };
    // One full round for each button, so each is proved to work by being tapped and not just by
    // its position.
    for (size_t chosen = 0; chosen < page.buttons.size(); ++chosen) {
        SCOPED_TRACE(page.buttons[chosen].title);
        std::optional<size_t> answer;
        ASSERT_FALSE(presenter->present(page, screen, [&](size_t index) { answer = index; }).isError());
        driver.advance(1);
        // Field identifiers count from 0, so this is the Body field. Tapping it brings the
        // keyboard up.
        auto body = driver.findByIdentifier("prompt.field.1");
        ASSERT_TRUE(body);
        driver.tap(*body);
        driver.advance(1);
        ASSERT_TRUE(tov::Keyboard::shared().isVisible());
        // Kept for later: in the first round it is compared again after the keyboard has gone,
        // when its frame could no longer be relied on.
        const double keyboardTop = tov::Keyboard::shared().frame().minY();
        for (size_t i = 0; i < page.buttons.size(); ++i) {
            auto button = driver.findByIdentifier("prompt.button." + std::to_string(i));
            ASSERT_TRUE(button);
            // Converting to a null view gives window coordinates, the same space as the keyboard's
            // frame. The button's bottom edge must not lie below the keyboard's top edge.
            EXPECT_LE(button->convertRectToView(button->bounds(), nullptr).maxY(), keyboardTop) << page.buttons[i].title;
            EXPECT_TRUE(driver.isReachable(*button)) << page.buttons[i].title;
        }
        // Done in the first round only, so Send is tapped with the keyboard away, while Save Draft
        // and Cancel are tapped with it still up.
        if (chosen == 0) {
            // The return key puts the keyboard away and the buttons go back under the fields.
            driver.type("\n");
            driver.advance(1);
            ASSERT_FALSE(tov::Keyboard::shared().isVisible());
            auto last = driver.findByIdentifier("prompt.button.2");
            // The last button now starts below the line where the keyboard's top was, which is
            // possible only if the buttons have left the row above it.
            EXPECT_GT(last->convertRectToView(last->bounds(), nullptr).minY(), keyboardTop);
        }
        driver.tap(*driver.findByIdentifier("prompt.button." + std::to_string(chosen)));
        driver.advance(1);
        EXPECT_EQ(answer, std::optional<size_t>(chosen));
        EXPECT_FALSE(screen->presentedViewController());
    }
}

TEST(ZKServicePromptPresenter, APageKeepsOneCentredColumnOnAWideScreen)
{
    // On a phone the page's texts, fields and buttons span it less the margins; on a
    // tablet they keep to one centred column instead of buttons a screen wide.
    struct Case {
        const char* name;
        tov::Screen screen;
        double column;
    };
    const Case cases[] = {
        { "phone", tov::Screen::phone(), 342 },
        { "tablet", tov::Screen::tablet(), 540 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is configured before the driver makes its window, so that the window takes
        // the size under test.
        tov::Screen::main().configure(c.screen);
        tov::UITestDriver driver;
        auto screen = ZKBaseViewController::create();
        driver.window().setRootViewController(screen);
        auto page = request(tov::PromptRequest::Kind::FullScreen, "mail");
        page.fields = { { "Subject", "Hello", false }, { "Body", "Device lines", true } };
        // Nothing here holds on to the presenter after this statement, yet the page must still be
        // up and laid out a second later.
        ASSERT_FALSE(ZKServicePromptPresenter::create()->present(page, screen, [](size_t) {}).isError());
        driver.advance(1);
        const double middle = driver.window().bounds().width() / 2;
        // Covers the message, both fields and both buttons, so one element with a width of its own
        // would break the column.
        for (const char* identifier : { "prompt.message", "prompt.field.0", "prompt.field.1", "prompt.button.0", "prompt.button.1" }) {
            SCOPED_TRACE(identifier);
            auto view = driver.findByIdentifier(identifier);
            ASSERT_TRUE(view);
            const tov::Rect frame = view->convertRectToView(view->bounds(), nullptr);
            EXPECT_DOUBLE_EQ(frame.width(), c.column);
            // Equal width and equal middle together fix both edges, so the elements line up on the
            // left and on the right.
            EXPECT_DOUBLE_EQ(frame.midX(), middle);
            // Only controls are meant to be tapped, so views of other kinds are checked for their
            // place alone.
            if (dynamic_cast<const tov::Control*>(view.get())) {
                EXPECT_TRUE(driver.isReachable(*view));
            }
        }
    }
}
