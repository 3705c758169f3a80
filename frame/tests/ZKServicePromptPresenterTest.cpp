/*
 * Checks how the presenter turns a service's prompt request into something on screen and reports
 * back the index of the chosen button. Requests come from one helper, and a test driver supplies
 * the window, the taps and the passing of time. Both ways out of a prompt are covered, a tap on a
 * button and a dismissal by the service, as is the error returned when there is no screen to
 * present on.
 */
#include "frame/ZKServicePromptPresenter.h"

#include "frame/ZKBaseViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// The cancel button is second, so choosing it must answer with index 1.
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
        // Recorded inside the callback, because checking afterwards could not tell whether the
        // alert had gone before or after the answer.
        bool goneWhenAnswered = false;
        // No parent screen is passed, so the presenter has to find the window's root by itself.
        ASSERT_FALSE(presenter->present(request(c.kind, "tracking"), nullptr, [&](size_t index) {
                                  answer = index;
                                  goneWhenAnswered = screen->presentedViewController() == nullptr;
                              })
                         .isError());
        // Gives the presentation time to finish before the alert is looked up and tapped; the same
        // wait after the tap covers the dismissal and the answer.
        driver.advance(1);
        auto alert = std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->preferredStyle(), c.style);
        EXPECT_EQ(alert->title(), "Title");
        ASSERT_EQ(alert->actions().size(), 2u);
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
    // Replaces the helper's two buttons, so that "Done" is the one way to close the page from the
    // screen.
    page.buttons = { { "Done", tov::PromptButton::Style::Default } };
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

    // The same request is shown again to test the other way out. The counter is kept on purpose:
    // it stands at 1 from the tap and must still be 1 after dismiss(), as a page taken down by the
    // service gives no answer.
    ASSERT_FALSE(presenter->present(page, screen, [&](size_t) { ++answers; }).isError());
    driver.advance(1);
    presenter->dismiss(page);
    driver.advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(answers, 1);
}

// No driver is created here, so there is no window to fall back on when the parent is null. The
// failure comes back as the result of present(), which lets the service react at once instead of
// waiting for an answer.
TEST(ZKServicePromptPresenter, WithoutAScreenNothingIsShownAndTheServiceHearsAnError)
{
    auto presenter = ZKServicePromptPresenter::create();
    EXPECT_TRUE(presenter->present(request(tov::PromptRequest::Kind::Alert, "rating"), nullptr, [](size_t) {}).isError());
}
