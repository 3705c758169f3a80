#include "frame/hub/ZKServicePromptPresenter.h"

#include "frame/hub/ZKSettingsConfig.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kErrorDomain = "ZKServicePromptPresenter";
// The full-screen page's layout, in points.
constexpr double kPageMargin = 24;
constexpr double kPageButtonHeight = 50;
// The fields under the page's head: a caption, a text field, and for a field typed
// at its start the prepared text below (room for a mail body's few device lines).
constexpr double kPageHeadHeight = 44;
constexpr double kCaptionHeight = 18;
constexpr double kFieldHeight = 40;
constexpr double kPreparedTextHeight = 120;
constexpr double kPageButtonSpacing = 8;
// A page's texts, fields and buttons stand in one column, a phone's width plus some on
// a wide screen, centred, rather than buttons a whole tablet wide.
constexpr double kWidestPageColumn = 540;

using PageButtons = std::vector<std::weak_ptr<tov::Button>>;

// The column's left edge and width within the page's bounds.
std::pair<double, double> pageColumn(const tov::Rect& bounds)
{
    const double width = std::clamp(bounds.size.width - 2 * kPageMargin, 0.0, kWidestPageColumn);
    return { (bounds.size.width - width) / 2, width };
}

// The page's buttons: one under the other at the bottom of the page, or, while the
// keyboard is up (keyboardTop, in the page's coordinates), side by side in one row
// just above it, where the keyboard does not cover them.
void placePageButtons(const PageButtons& buttons, const tov::View& page, std::optional<double> keyboardTop)
{
    const tov::Rect bounds = page.bounds();
    const auto [left, width] = pageColumn(bounds);
    const double count = static_cast<double>(buttons.size());
    if (keyboardTop) {
        const double cell = count > 0 ? (width - (count - 1) * kPageButtonSpacing) / count : 0;
        const double y = *keyboardTop - kPageButtonSpacing - kPageButtonHeight;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (auto button = buttons[i].lock())
                button->setFrame({ left + static_cast<double>(i) * (cell + kPageButtonSpacing), y, cell, kPageButtonHeight });
        }
        return;
    }
    // The page covers the screen; it has no window yet when it is first laid out.
    double y = bounds.size.height - tov::Screen::main().safeAreaInsets().bottom - kPageMargin - count * (kPageButtonHeight + kPageButtonSpacing);
    for (const auto& weak : buttons) {
        if (auto button = weak.lock())
            button->setFrame({ left, y, width, kPageButtonHeight });
        y += kPageButtonHeight + kPageButtonSpacing;
    }
}

// Keeps the page's buttons out of the keyboard's way while the page lives.
void followKeyboard(const std::shared_ptr<tov::ViewController>& page, const PageButtons& buttons)
{
    std::weak_ptr<tov::ViewController> weakPage = page;
    auto place = [weakPage, buttons](const tov::Notification& notification, bool shown) {
        auto screen = weakPage.lock();
        if (!screen || !screen->isViewLoaded())
            return;
        auto view = screen->view();
        std::optional<double> top;
        if (shown) {
            if (auto frame = tov::Keyboard::frameFromUserInfo(notification.userInfo))
                top = view->convertRectFromView(*frame, nullptr).minY();
        }
        tov::ViewAnimation::animate(tov::Keyboard::kAnimationDuration, [&] { placePageButtons(buttons, *view, top); });
    };
    auto center = tov::NotificationCenter::defaultCenter();
    center->addObserver(page, tov::Keyboard::kWillShowNotification, nullptr, [place](const tov::Notification& n) { place(n, true); });
    center->addObserver(page, tov::Keyboard::kWillHideNotification, nullptr, [place](const tov::Notification& n) { place(n, false); });
}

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

tov::ErrorOr<void> ZKServicePromptPresenter::present(const tov::PromptRequest& request, std::shared_ptr<tov::ViewController> from,
    Answer answer)
{
    TOV_ASSERT_MAIN_THREAD("ZKServicePromptPresenter::present");
    return presentEditable(request, std::move(from), [answer = std::move(answer)](const tov::PromptAnswer& answered) { answer(answered.buttonIndex); });
}

tov::ErrorOr<void> ZKServicePromptPresenter::presentEditable(const tov::PromptRequest& request, std::shared_ptr<tov::ViewController> from,
    EditedAnswer answer)
{
    TOV_ASSERT_MAIN_THREAD("ZKServicePromptPresenter::presentEditable");
    if (!from)
        from = ZKSettingsConfig::shareInstance()->topMostController();
    if (!from || !from->isViewLoaded() || !from->view()->window())
        return tov::Error::make(kErrorDomain, 1, "No screen to show \"" + request.title + "\" on.");
    if (from->presentedViewController())
        return tov::Error::make(kErrorDomain, 2, "The screen already presents another.");
    std::shared_ptr<tov::ViewController> screen;
    switch (request.kind) {
    case tov::PromptRequest::Kind::Alert:
        screen = makeAlert(request, false, std::move(answer));
        break;
    case tov::PromptRequest::Kind::Sheet:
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

void ZKServicePromptPresenter::dismiss(const tov::PromptRequest& request)
{
    TOV_ASSERT_MAIN_THREAD("ZKServicePromptPresenter::dismiss");
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
        auto screen = it->screen.lock();
        if (it->service != request.service || !screen)
            continue;
        m_shown.erase(it);
        if (screen->presentingViewController())
            screen->dismissViewController(true);
        return;
    }
}

std::shared_ptr<tov::ViewController> ZKServicePromptPresenter::makeAlert(const tov::PromptRequest& request, bool sheet,
    EditedAnswer answer) const
{
    // A sheet has no text fields: its fields are answered as they came.
    const bool editable = !sheet && !request.fields.empty();
    auto alert = tov::AlertController::create(request.title, request.message,
        sheet ? tov::AlertControllerStyle::ActionSheet : tov::AlertControllerStyle::Alert);
    if (editable) {
        for (const auto& field : request.fields) {
            alert->addTextField([&field](tov::TextField& textField) {
                textField.setPlaceholder(field.label);
                textField.setText(field.text);
            });
        }
    }
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        // The alert runs the handler after it has gone, so the answer may present again.
        alert->addAction(tov::AlertAction::create(request.buttons[i].title, actionStyle(request.buttons[i].style),
            [answer, i, weakAlert, fields = request.fields, editable](tov::AlertAction&) {
                tov::PromptAnswer answered { i, {} };
                auto shown = weakAlert.lock();
                for (size_t f = 0; f < fields.size(); ++f) {
                    const bool typed = editable && shown && f < shown->textFields().size();
                    answered.fieldTexts.push_back(typed ? shown->textFields()[f]->text() : fields[f].text);
                }
                answer(answered);
            }));
    }
    return alert;
}

std::shared_ptr<tov::ViewController> ZKServicePromptPresenter::makePage(const tov::PromptRequest& request, EditedAnswer answer) const
{
    auto page = tov::ViewController::create();
    page->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    page->setTitle(request.title);
    auto view = page->view();
    view->setBackgroundColor(tov::SystemColor::systemBackground());
    const tov::Rect bounds = view->bounds();
    const tov::EdgeInsets safe = tov::Screen::main().safeAreaInsets();
    const auto [left, width] = pageColumn(bounds);

    auto title = tov::Label::create({ left, safe.top + kPageMargin, width, 60 });
    title->setFont(tov::Font::systemFont(24, tov::FontWeight::Bold));
    title->setNumberOfLines(0);
    title->setText(request.title);
    view->addSubview(title);
    // With fields the message is only the head of the page: the fields show the rest.
    const bool hasFields = !request.fields.empty();
    auto message = tov::Label::create({ left, title->frame().maxY() + 8, width, hasFields ? kPageHeadHeight : 200 });
    message->setFont(tov::Font::systemFont(16));
    message->setTextColor(tov::SystemColor::secondaryLabel());
    message->setNumberOfLines(hasFields ? 2 : 0);
    message->setText(request.message);
    message->accessibilityIdentifier = "prompt.message";
    view->addSubview(message);

    struct Editor {
        std::shared_ptr<tov::TextField> field;
        std::string prepared;
    };
    std::vector<Editor> editors;
    double y = message->frame().maxY() + 8;
    for (size_t i = 0; i < request.fields.size(); ++i) {
        const auto& field = request.fields[i];
        auto caption = tov::Label::create({ left, y, width, kCaptionHeight });
        caption->setFont(tov::Font::systemFont(13));
        caption->setTextColor(tov::SystemColor::secondaryLabel());
        caption->setText(field.label);
        view->addSubview(caption);
        y += kCaptionHeight;
        auto textField = tov::TextField::create({ left, y, width, kFieldHeight });
        textField->setBorderStyle(tov::TextBorderStyle::RoundedRect);
        textField->setFont(tov::Font::systemFont(16));
        textField->accessibilityIdentifier = "prompt.field." + std::to_string(i);
        // The typing line starts empty, so what is typed goes before the prepared text.
        textField->setText(field.typesAtStart ? std::string() : field.text);
        // The return key puts the keyboard away.
        textField->returnKeyType = tov::ReturnKeyType::Done;
        textField->addAction([](tov::Control&) {}, tov::ControlEventEditingDidEndOnExit);
        view->addSubview(textField);
        y += kFieldHeight + 4;
        if (field.typesAtStart) {
            auto prepared = tov::Label::create({ left, y, width, kPreparedTextHeight });
            prepared->setFont(tov::Font::systemFont(13));
            prepared->setTextColor(tov::SystemColor::secondaryLabel());
            prepared->setNumberOfLines(0);
            prepared->setText(field.text);
            // As tall as the prepared text (the feedback mail's six blank lines and
            // four facts need more than the least height), so none of it is cut off.
            const double preparedHeight = std::max(kPreparedTextHeight, prepared->sizeThatFits({ width, 0 }).height);
            prepared->setFrame({ left, y, width, preparedHeight });
            view->addSubview(prepared);
            y += preparedHeight;
        }
        editors.push_back({ textField, field.typesAtStart ? field.text : std::string() });
        y += 8;
    }

    std::weak_ptr<tov::ViewController> weakPage = page;
    PageButtons buttons;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        auto button = tov::Button::create();
        button->setTitle(request.buttons[i].title, tov::ControlStateNormal);
        button->setTitleColor(tov::Color::white(), tov::ControlStateNormal);
        // A third of the row over the keyboard is narrow for a long title.
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(0.5);
        button->setBackgroundColor(tov::SystemColor::systemBlue());
        button->layer()->setCornerRadius(10);
        button->accessibilityIdentifier = "prompt.button." + std::to_string(i);
        button->addAction(
            [weakPage, answer, i, editors](tov::Control&) {
                auto shown = weakPage.lock();
                if (!shown)
                    return;
                // The texts as they are at the tap; the answer comes once the page has gone.
                tov::PromptAnswer answered { i, {} };
                for (const auto& editor : editors)
                    answered.fieldTexts.push_back(editor.field->text() + editor.prepared);
                shown->dismissViewController(true, [answer, answered] { answer(answered); });
            },
            tov::ControlEventTouchUpInside);
        view->addSubview(button);
        buttons.push_back(button);
    }
    placePageButtons(buttons, *view, std::nullopt);
    if (!request.fields.empty())
        followKeyboard(page, buttons);
    return page;
}
