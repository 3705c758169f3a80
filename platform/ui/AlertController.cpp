/*
 * Builds an alert or action sheet from its actions, lays it out and runs the chosen action after
 * the dismissal. create() settles the style and presentation, which decide between three layouts:
 * a centred box, a popover, and a bottom sheet with Cancel in a box of its own. buildContent()
 * remakes all buttons from m_actions when an action is added to a loaded view. layoutAlertBox()
 * and layoutSheetGroup() place the content and return its height, from which layoutChildViews()
 * frames the box. Taps go through selectAction(), where m_selecting holds off a second one.
 */
#include "platform/ui/AlertController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LabelMetrics.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tov {

namespace {

// Measures in points, as the platform draws its alerts and sheets.
constexpr double kAlertCornerRadius = 14;
constexpr double kSheetCornerRadius = 13;
constexpr double kTextInset = 16;
constexpr double kAlertTextTop = 19;
constexpr double kTextFieldHeight = 28;
constexpr double kSheetTextPadding = 14;
constexpr double kSheetMargin = 8;
constexpr double kWidestSheet = 500;
constexpr double kPopoverWidth = 304;
constexpr double kHairline = 1.0 / 3;
// Labels measure against this height when they may take any number of lines.
constexpr double kUnlimited = 100000;
constexpr double kAlertButtonFontSize = 17;
constexpr double kSheetButtonFontSize = 20;
// The room a side-by-side button keeps on each side of its title.
constexpr double kSideBySideTitleInset = 8;

}

// A tablet's action sheet becomes a popover; the rest are Custom, where this class draws its own
// dim. isPopover() reads this style back, so it has to be settled before loadView().
std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
    AlertControllerStyle style)
{
    std::shared_ptr<AlertController> alert(new AlertController());
    alert->setTitle(title);
    alert->m_message = message;
    alert->m_style = style;
    const bool pad = Screen::main().traits().idiom == UserInterfaceIdiom::Pad;
    alert->modalPresentationStyle = (style == AlertControllerStyle::ActionSheet && pad) ? ModalPresentationStyle::Popover
                                                                                        : ModalPresentationStyle::Custom;
    alert->modalTransitionStyle
        = style == AlertControllerStyle::Alert ? ModalTransitionStyle::CrossDissolve : ModalTransitionStyle::CoverVertical;
    return alert;
}

// Before the view is loaded the text is just kept for loadView(). An empty message hides its
// label, and the layout methods skip hidden labels along with their spacing.
void AlertController::setMessage(const std::string& message)
{
    m_message = message;
    if (m_messageLabel) {
        m_messageLabel->setText(message);
        m_messageLabel->setHidden(message.empty());
        view()->setNeedsLayout();
    }
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action)
{
    if (action->style() == AlertActionStyle::Cancel && cancelAction()) {
        logLine("ui: an alert has at most one cancel action; \"" + action->title() + "\" is left out");
        return;
    }
    m_actions.push_back(action);
    // One more action can change the order and turn two side-by-side buttons into a stack, so all
    // of them are rebuilt.
    if (isViewLoaded())
        buildContent();
}

bool AlertController::isPopover() const
{
    return modalPresentationStyle == ModalPresentationStyle::Popover;
}

bool AlertController::isSideBySide() const
{
    if (m_style != AlertControllerStyle::Alert || m_actions.size() != 2)
        return false;
    // Two buttons stand side by side only when both titles fit half the alert (in
    // the bold face either may take); otherwise they are stacked, as the platform
    // does, rather than cut off.
    const Font font = Font::systemFont(kAlertButtonFontSize, FontWeight::Semibold);
    for (const auto& action : m_actions) {
        const TextLayout title(AttributedString(action->title()), font, Color::black(), 0, 1, LineBreakMode::Clip, TextAlignment::Left);
        if (title.size().width > kAlertWidth / 2 - 2 * kSideBySideTitleInset)
            return false;
    }
    return true;
}

std::shared_ptr<AlertAction> AlertController::cancelAction() const
{
    for (const auto& a : m_actions) {
        if (a->style() == AlertActionStyle::Cancel)
            return a;
    }
    return nullptr;
}

// Compares addresses, so two actions with the same title stay apart. Gives null before
// buildContent() has run, and for a popover's cancel action, which gets no button.
std::shared_ptr<Button> AlertController::buttonForAction(const AlertAction& action) const
{
    for (const auto& [a, button] : m_buttons) {
        if (a.get() == &action)
            return button;
    }
    return nullptr;
}

// Null is ignored, because callers pass cancelAction() and locked weak pointers as they are. The
// action runs in the dismissal's completion, so its handler can present something else.
// m_selecting stays set meanwhile, so a second tap during the animation does nothing. An alert
// that is not presented has nothing to dismiss: it performs at once and clears the flag itself.
void AlertController::selectAction(const std::shared_ptr<AlertAction>& action)
{
    if (m_selecting || !action || !action->isEnabled())
        return;
    m_selecting = true;
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (!presentingViewController()) {
        action->perform();
        m_selecting = false;
        return;
    }
    dismissViewController(true, [keep, action] { action->perform(); });
}

void AlertController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // An alert shown again takes taps again.
    m_selecting = false;
}

// The popover is already going, so the cancel action is performed directly, without the dismissal
// in selectAction(). With no cancel action nothing runs.
void AlertController::didDismissByTapOutside()
{
    if (auto cancel = cancelAction())
        cancel->perform();
}

// m_box has to exist before the fields and buildContent() add to it. On a popover m_dimming stays
// null, as taps outside arrive through didDismissByTapOutside().
void AlertController::loadView()
{
    auto root = View::create(Screen::main().bounds());
    setView(root);
    if (!isPopover()) {
        m_dimming = View::create(root->bounds());
        m_dimming->setBackgroundColor(Color::black().withAlphaComponent(kDimmingAlpha));
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_dimming->addGestureRecognizer(TapGestureRecognizer::create([weak](GestureRecognizer&) {
            auto self = std::static_pointer_cast<AlertController>(weak.lock());
            // Outside an action sheet a tap cancels; outside an alert it does nothing.
            if (self && self->m_style == AlertControllerStyle::ActionSheet)
                self->selectAction(self->cancelAction());
        }));
        root->addSubview(m_dimming);
    } else if (auto popover = popoverPresentationController();
               popover && !popover->sourceView() && !popover->barButtonItem()) {
        logLine("ui: an action sheet on a tablet needs an anchor (source view or bar button item)");
    }
    m_box = View::create();
    m_box->setBackgroundColor(SystemColor::secondarySystemBackground());
    m_box->layer()->setCornerRadius(m_style == AlertControllerStyle::Alert ? kAlertCornerRadius : kSheetCornerRadius);
    m_box->setClipsToBounds(true);
    root->addSubview(m_box);

    const bool alert = m_style == AlertControllerStyle::Alert;
    m_titleLabel = Label::create();
    m_titleLabel->setFont(alert ? Font::systemFont(17, FontWeight::Semibold) : Font::systemFont(13, FontWeight::Semibold));
    m_messageLabel = Label::create();
    m_messageLabel->setFont(Font::systemFont(13));
    for (const auto& label : { m_titleLabel, m_messageLabel }) {
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(alert ? SystemColor::label() : SystemColor::secondaryLabel());
        m_box->addSubview(label);
    }
    m_titleLabel->setText(title());
    m_titleLabel->setHidden(title().empty());
    m_messageLabel->setText(m_message);
    m_messageLabel->setHidden(m_message.empty());
    for (const auto& field : m_textFields)
        m_box->addSubview(field);
    buildContent();
}

std::shared_ptr<Button> AlertController::makeButton(const std::shared_ptr<AlertAction>& action, bool sheet)
{
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle(action->title(), ControlStateNormal);
    // With Cancel and Delete and no preferred action, Cancel is bold; with Delete preferred,
    // Delete is bold and Cancel regular.
    const bool bold = action->style() == AlertActionStyle::Cancel
        ? (!preferredAction || preferredAction == action)
        : preferredAction == action;
    const double size = sheet ? kSheetButtonFontSize : kAlertButtonFontSize;
    button->titleLabel()->setFont(bold ? Font::systemFont(size, FontWeight::Semibold) : Font::systemFont(size));
    // A title longer than the alert is wide (a translation) shrinks to fit its line,
    // as the platform's alert buttons do, rather than lose its end.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.5);
    if (action->style() == AlertActionStyle::Destructive)
        button->setTitleColor(SystemColor::systemRed(), ControlStateNormal);
    button->setEnabled(action->isEnabled());
    // Weak pointers, because the controller holds the button and the action, and each of those
    // holds a closure; strong ones would form cycles.
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<AlertAction> weakAction = action;
    button->addAction(
        [weak, weakAction](Control&) {
            auto self = std::static_pointer_cast<AlertController>(weak.lock());
            if (self)
                self->selectAction(weakAction.lock());
        },
        ControlEventTouchUpInside);
    std::weak_ptr<Button> weakButton = button;
    // Replaces the handler set for an earlier button, so after a rebuild the action drives the
    // button now shown.
    action->setChangeHandler([weakButton, weakAction] {
        auto b = weakButton.lock();
        auto a = weakAction.lock();
        if (b && a)
            b->setEnabled(a->isEnabled());
    });
    return button;
}

// Clears the old buttons, separators and cancel box, then makes new ones. Cancel's place depends
// on the layout: left when side by side, last in a stacked alert, in m_cancelBox for a bottom
// sheet, and nowhere on a popover, where a tap outside stands for it. So Cancel, Copy, Delete in
// an alert come out as Copy, Delete, Cancel.
void AlertController::buildContent()
{
    for (const auto& [action, button] : m_buttons)
        button->removeFromSuperview();
    for (const auto& s : m_separators)
        s->removeFromSuperview();
    m_buttons.clear();
    m_separators.clear();
    if (m_cancelBox) {
        m_cancelBox->removeFromSuperview();
        m_cancelBox.reset();
    }
    const bool sheet = m_style == AlertControllerStyle::ActionSheet;
    auto cancel = cancelAction();
    std::vector<std::shared_ptr<AlertAction>> order;
    if (isSideBySide() && cancel)
        order.push_back(cancel);
    for (const auto& a : m_actions) {
        if (a != cancel)
            order.push_back(a);
    }
    if (!isSideBySide() && cancel && !sheet)
        order.push_back(cancel);
    // Every button in m_box has a separator at the same index, which layoutAlertBox() counts on.
    // The button in m_cancelBox comes last and has none.
    for (const auto& a : order) {
        auto button = makeButton(a, sheet);
        m_box->addSubview(button);
        m_buttons.emplace_back(a, button);
        auto separator = View::create();
        separator->setBackgroundColor(SystemColor::separator());
        m_box->addSubview(separator);
        m_separators.push_back(separator);
    }
    if (sheet && cancel && !isPopover()) {
        m_cancelBox = View::create();
        m_cancelBox->setBackgroundColor(SystemColor::secondarySystemBackground());
        m_cancelBox->layer()->setCornerRadius(kSheetCornerRadius);
        m_cancelBox->setClipsToBounds(true);
        auto button = makeButton(cancel, true);
        m_cancelBox->addSubview(button);
        m_buttons.emplace_back(cancel, button);
        view()->addSubview(m_cancelBox);
    }
    if (isPopover())
        preferredContentSize = { kPopoverWidth, layoutSheetGroup(kPopoverWidth) };
    view()->setNeedsLayout();
}

// configure runs after the defaults, so it can override them. A field added before the view is
// loaded waits in m_textFields until loadView() puts it in the box.
void AlertController::addTextField(std::function<void(TextField&)> configure)
{
    if (m_style != AlertControllerStyle::Alert) {
        logLine("ui: only alerts take text fields");
        return;
    }
    auto field = TextField::create(Rect(0, 0, kAlertWidth - 2 * kTextInset, kTextFieldHeight));
    field->setBorderStyle(TextBorderStyle::Line);
    field->setFont(Font::systemFont(13));
    field->setBackgroundColor(SystemColor::systemBackground());
    if (configure)
        configure(*field);
    m_textFields.push_back(field);
    if (isViewLoaded()) {
        m_box->addSubview(field);
        view()->setNeedsLayout();
    }
}

void AlertController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The first field takes the focus once the alert is up; the new layout lets the box move clear
    // of the keyboard.
    if (!m_textFields.empty()) {
        m_textFields.front()->becomeFirstResponder();
        view()->setNeedsLayout();
    }
}

void AlertController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    for (const auto& field : m_textFields) {
        if (field->isFirstResponder())
            field->resignFirstResponder();
    }
}

// Returns the height of the content. A 20-point title and a 16-point message give 19 + 20 + 2 + 16
// + 19 = 76, where the buttons start. With a text field, half of the lower 19 is taken back, so
// the field runs from 66.5 to 94.5 and the buttons start at 110.5. Several fields stand without a
// gap between them.
double AlertController::layoutAlertBox(double width)
{
    const double w = width - 2 * kTextInset;
    double y = kAlertTextTop;
    bool text = false;
    for (const auto& label : { m_titleLabel, m_messageLabel }) {
        if (label->isHidden())
            continue;
        if (text)
            y += 2;
        const double h = LabelMetrics::wholeTextHeight(*label, w);
        label->setFrame(Rect(kTextInset, y, w, h));
        y += h;
        text = true;
    }
    y += text ? kAlertTextTop : 0;
    if (!m_textFields.empty()) {
        y -= text ? kAlertTextTop / 2 : 0;
        for (const auto& field : m_textFields) {
            field->setFrame(Rect(kTextInset, y, w, kTextFieldHeight));
            y += kTextFieldHeight;
        }
        y += kTextInset;
    }
    if (isSideBySide() && m_buttons.size() == 2) {
        const double half = width / 2;
        m_separators[0]->setFrame(Rect(0, y, width, kHairline));
        m_separators[1]->setFrame(Rect(half, y, kHairline, kButtonHeight));
        m_buttons[0].second->setFrame(Rect(0, y, half, kButtonHeight));
        m_buttons[1].second->setFrame(Rect(half, y, half, kButtonHeight));
        return y + kButtonHeight;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_separators[i]->setFrame(Rect(0, y, width, kHairline));
        m_buttons[i].second->setFrame(Rect(0, y, width, kButtonHeight));
        y += kButtonHeight;
    }
    return y;
}

// Places the content of m_box and returns its height, which buildContent() also uses to size a
// popover. A title and a message of 16 points each give 14 + 16 + 2 + 16 + 14 = 62 before the
// first button; without text the buttons start at 0.
double AlertController::layoutSheetGroup(double width)
{
    const double w = width - 2 * kTextInset;
    double y = 0;
    bool text = false;
    for (const auto& label : { m_titleLabel, m_messageLabel }) {
        if (!label || label->isHidden())
            continue;
        y += text ? 2 : kSheetTextPadding;
        const double h = LabelMetrics::wholeTextHeight(*label, w);
        label->setFrame(Rect(kTextInset, y, w, h));
        y += h;
        text = true;
    }
    y += text ? kSheetTextPadding : 0;
    size_t separator = 0;
    for (const auto& [action, button] : m_buttons) {
        if (button->superview() != m_box)
            continue;
        // No line is placed at the very top edge, but the count still goes on, so each button
        // keeps its own separator.
        if (y > 0 && separator < m_separators.size())
            m_separators[separator]->setFrame(Rect(0, y, width, kHairline));
        ++separator;
        button->setFrame(Rect(0, y, width, kSheetButtonHeight));
        y += kSheetButtonHeight;
    }
    return y;
}

void AlertController::layoutChildViews()
{
    const auto& root = viewIfLoaded();
    if (!root || !m_box)
        return;
    const Rect b = root->bounds();
    if (m_dimming)
        m_dimming->setFrame(b);
    if (m_style == AlertControllerStyle::Alert) {
        const double h = layoutAlertBox(kAlertWidth);
        // The box stands in the middle of what the keyboard leaves free.
        double bottom = b.maxY();
        if (Keyboard::shared().isVisible() && root->window()) {
            // The keyboard's frame is in window coordinates and has to be converted before it is
            // compared with this view's bounds.
            const Rect keyboard = root->convertRectFromView(Keyboard::shared().frame(), root->window());
            if (!keyboard.isNull() && keyboard.minY() > b.minY())
                bottom = std::min(bottom, keyboard.minY());
        }
        // With a height of 800 and the keyboard's top at 500 the middle is 250, so a 200-point box
        // runs from 150 to 350. Under a 50-point safe area a 500-point box would start at 0, so
        // its middle is held at 50 + 250 = 300 and its top at 50.
        const double middle = std::max(b.minY() + root->safeAreaInsets().top + h / 2, (b.minY() + bottom) / 2);
        m_box->setFrame(Rect(b.midX() - kAlertWidth / 2, middle - h / 2, kAlertWidth, h));
        return;
    }
    if (isPopover()) {
        layoutSheetGroup(b.width());
        m_box->setFrame(b);
        return;
    }
    // A width of 390 gives a 374-point sheet at x = 8; from 516 up the sheet stays 500 wide and
    // centred.
    const double width = std::min(b.width() - 2 * kSheetMargin, kWidestSheet);
    const double x = b.midX() - width / 2;
    // The sheet is built upwards from here: the larger of the safe area and 8 points, then the
    // cancel box if there is one, another 8 points, then m_box.
    double bottom = b.maxY() - std::max(root->safeAreaInsets().bottom, kSheetMargin);
    if (m_cancelBox) {
        m_cancelBox->setFrame(Rect(x, bottom - kSheetButtonHeight, width, kSheetButtonHeight));
        m_cancelBox->subviews().front()->setFrame(Rect(0, 0, width, kSheetButtonHeight));
        bottom -= kSheetButtonHeight + kSheetMargin;
    }
    const double h = layoutSheetGroup(width);
    m_box->setFrame(Rect(x, bottom - h, width, h));
}

} // namespace tov
