/*
 * Shows a service's prompt as an alert, an action sheet or a full-screen page and reports the
 * index of the chosen button through the answer callback. present() finds a screen to show it on,
 * builds the matching controller and notes it with the service's name; dismiss() later uses that
 * note to take the prompt down. The notes hold the screens weakly, so a prompt the user has closed
 * simply expires and is cleared out at the next present().
 */
#include "frame/ZKServicePromptPresenter.h"

#include "frame/ZKSettingsConfig.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace {

constexpr const char* kErrorDomain = "ZKServicePromptPresenter";
// The full-screen page's layout, in points.
constexpr double kPageMargin = 24;
// Buttons are stacked with a gap of 8, so each one takes 58 points of the page.
constexpr double kPageButtonHeight = 50;

// There is no default label, so a compiler can warn when a new style is not handled; Default and
// any unknown value end at the last return.
tov::AlertActionStyle actionStyle(tov::PromptButton::Style style)
{
    switch (style) {
    case tov::PromptButton::Style::Cancel:
        return tov::AlertActionStyle::Cancel;
    case tov::PromptButton::Style::Destructive:
        return tov::AlertActionStyle::Destructive;
    case tov::PromptButton::Style::Default:
        break;
    }
    return tov::AlertActionStyle::Default;
}

}

std::shared_ptr<ZKServicePromptPresenter> ZKServicePromptPresenter::create()
{
    return std::shared_ptr<ZKServicePromptPresenter>(new ZKServicePromptPresenter());
}

// Without a given screen the top-most one is used. When an error is returned nothing was shown and
// the answer is never called, so the caller has to deal with that case itself.
tov::ErrorOr<void> ZKServicePromptPresenter::present(const tov::PromptRequest& request, std::shared_ptr<tov::ViewController> from,
    Answer answer)
{
    if (!from)
        from = ZKSettingsConfig::shareInstance()->topMostController();
    // A controller whose view is not loaded or not in a window cannot present. Asking
    // isViewLoaded() first keeps view() from loading it just for this check.
    if (!from || !from->isViewLoaded() || !from->view()->window())
        return tov::Error::make(kErrorDomain, 1, "No screen to show \"" + request.title + "\" on.");
    // A controller can present only one other at a time, so the request is refused, not queued.
    if (from->presentedViewController())
        return tov::Error::make(kErrorDomain, 2, "The screen already presents another.");
    std::shared_ptr<tov::ViewController> screen;
    switch (request.kind) {
    case tov::PromptRequest::Kind::Alert:
        screen = makeAlert(request, false, std::move(answer));
        break;
    case tov::PromptRequest::Kind::Sheet:
        // On iPad an action sheet needs an anchor for its popover, and a request here is given
        // none, so it is shown as a plain alert there.
        screen = makeAlert(request, tov::Screen::main().traits().idiom != tov::UserInterfaceIdiom::Pad, std::move(answer));
        break;
    case tov::PromptRequest::Kind::FullScreen:
        screen = makePage(request, std::move(answer));
        break;
    }
    std::erase_if(m_shown, [](const Shown& shown) { return shown.screen.expired(); });
    m_shown.push_back({ request.service, screen });
    from->presentViewController(screen, true);
    return {};
}

// Finds the prompt by its service alone; with several live ones the one shown first goes. The
// answer is not called on this path.
void ZKServicePromptPresenter::dismiss(const tov::PromptRequest& request)
{
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
        auto screen = it->screen.lock();
        if (it->service != request.service || !screen)
            continue;
        // Erasing ends the use of the iterator, so the screen was locked before and the loop is
        // left right after.
        m_shown.erase(it);
        // A screen that still exists but is no longer presented only loses its note.
        if (screen->presentingViewController())
            screen->dismissViewController(true);
        return;
    }
}

// Each action keeps its own copy of the answer and its index, so the number reported is the
// button's place in request.buttons.
std::shared_ptr<tov::ViewController> ZKServicePromptPresenter::makeAlert(const tov::PromptRequest& request, bool sheet,
    Answer answer) const
{
    auto alert = tov::AlertController::create(request.title, request.message,
        sheet ? tov::AlertControllerStyle::ActionSheet : tov::AlertControllerStyle::Alert);
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        // The alert runs the handler after it has gone, so the answer may present again.
        alert->addAction(tov::AlertAction::create(request.buttons[i].title, actionStyle(request.buttons[i].style),
            [answer, i](tov::AlertAction&) { answer(i); }));
    }
    return alert;
}

// Builds the page by hand with fixed frames: title and message are laid out from the top, the
// buttons from the bottom up to a margin above the safe area.
std::shared_ptr<tov::ViewController> ZKServicePromptPresenter::makePage(const tov::PromptRequest& request, Answer answer) const
{
    auto page = tov::ViewController::create();
    page->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    page->setTitle(request.title);
    auto view = page->view();
    view->setBackgroundColor(tov::SystemColor::systemBackground());
    const tov::Rect bounds = view->bounds();
    const tov::EdgeInsets safe = tov::Screen::main().safeAreaInsets();
    const double width = bounds.size.width - 2 * kPageMargin;

    auto title = tov::Label::create({ kPageMargin, safe.top + kPageMargin, width, 60 });
    title->setFont(tov::Font::systemFont(24, tov::FontWeight::Bold));
    title->setNumberOfLines(0);
    title->setText(request.title);
    view->addSubview(title);
    auto message = tov::Label::create({ kPageMargin, title->frame().maxY() + 8, width, 200 });
    message->setFont(tov::Font::systemFont(16));
    message->setTextColor(tov::SystemColor::secondaryLabel());
    message->setNumberOfLines(0);
    message->setText(request.message);
    view->addSubview(message);

    std::weak_ptr<tov::ViewController> weakPage = page;
    // Top of the first button. With a height of 800, a bottom inset of 34 and two buttons it is
    // 800 - 34 - 24 - 116 = 626; the second starts at 684 and ends at 734.
    double y = bounds.size.height - safe.bottom - kPageMargin - static_cast<double>(request.buttons.size()) * (kPageButtonHeight + 8);
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        auto button = tov::Button::create({ kPageMargin, y, width, kPageButtonHeight });
        button->setTitle(request.buttons[i].title, tov::ControlStateNormal);
        button->setTitleColor(tov::Color::white(), tov::ControlStateNormal);
        button->setBackgroundColor(tov::SystemColor::systemBlue());
        button->layer()->setCornerRadius(10);
        button->accessibilityIdentifier = "prompt.button." + std::to_string(i);
        // The page owns the button and the button owns this action, so a strong pointer to the
        // page would keep all three alive for ever.
        button->addAction(
            [weakPage, answer, i](tov::Control&) {
                auto shown = weakPage.lock();
                if (!shown)
                    return;
                // The answer waits for the dismissal to complete; only then is the presenting
                // screen free to show something else.
                shown->dismissViewController(true, [answer, i] { answer(i); });
            },
            tov::ControlEventTouchUpInside);
        view->addSubview(button);
        y += kPageButtonHeight + 8;
    }
    return page;
}
