/*
 * Shows a dialog with a content view and a row of buttons over a dimmed key window, fading in and
 * out. The alert itself is the full-window dimming view and m_dialog is its centred child. show()
 * rebuilds the buttons from buttonTitles and adds the alert to the window; a tap goes through
 * buttonTapped to the delegate and the block, and close() fades out before removing the view.
 * m_closing ties the two animations together.
 */
#include "platform/ui/CustomAlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace tov {

namespace {

constexpr double kDimmingAlpha = 0.4;
constexpr double kHairline = 1.0 / 3;
constexpr Size kDefaultContentSize { 300, 150 };

}

std::shared_ptr<CustomAlertView> CustomAlertView::create()
{
    return make<CustomAlertView>(Rect());
}

CustomAlertView::CustomAlertView()
{
    // The dimming sits in the background colour, not in the view's alpha, so the dialog stays
    // opaque and the alpha is free for fading.
    setBackgroundColor(Color::black().withAlphaComponent(kDimmingAlpha));
    autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    m_dialog = View::create();
    m_dialog->setBackgroundColor(Color::fromWhite(0.95));
    m_dialog->layer()->setCornerRadius(kCornerRadius);
    m_dialog->setClipsToBounds(true);
    addSubview(m_dialog);
}

void CustomAlertView::setContainerView(std::shared_ptr<View> view)
{
    if (m_container)
        m_container->removeFromSuperview();
    m_container = std::move(view);
    if (m_container)
        m_dialog->addSubview(m_container);
    // The dialog takes its size from the container, so a new one needs a new layout.
    setNeedsLayout();
}

std::shared_ptr<Button> CustomAlertView::buttonAtIndex(int index) const
{
    return index >= 0 && size_t(index) < m_buttons.size() ? m_buttons[size_t(index)] : nullptr;
}

void CustomAlertView::show()
{
    auto window = Application::shared().keyWindow();
    if (!window)
        return;
    if (!m_container)
        setContainerView(View::create(Rect({ 0, 0 }, kDefaultContentSize)));
    for (const auto& b : m_buttons)
        b->removeFromSuperview();
    for (const auto& l : m_lines)
        l->removeFromSuperview();
    m_buttons.clear();
    m_lines.clear();
    // The alert owns its buttons and they own their actions; a strong capture would form a cycle
    // and keep the alert alive.
    std::weak_ptr<View> weak = weak_from_this();
    for (size_t i = 0; i < buttonTitles.size(); ++i) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle(buttonTitles[i], ControlStateNormal);
        button->titleLabel()->setFont(Font::boldSystemFont(14));
        button->tag = int(i);
        button->addAction(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<CustomAlertView>(weak.lock()))
                    self->buttonTapped(int(i));
            },
            ControlEventTouchUpInside);
        m_dialog->addSubview(button);
        m_buttons.push_back(button);
        auto line = View::create();
        line->setBackgroundColor(SystemColor::separator());
        m_dialog->addSubview(line);
        m_lines.push_back(line);
    }
    setFrame(window->bounds());
    window->addSubview(shared_from_this());
    // Showing the alert again during a fade-out clears the flag, so the completion set up in
    // close() leaves it in the window.
    m_closing = false;
    setAlpha(0);
    ViewAnimation::animate(kAnimationDuration, [this] { setAlpha(1); });
}

void CustomAlertView::close()
{
    // A second call during the fade-out does nothing, nor does one on an alert that is not in a
    // view.
    if (m_closing || !superview())
        return;
    m_closing = true;
    std::weak_ptr<View> weak = weak_from_this();
    ViewAnimation::animate(
        kAnimationDuration, [this] { setAlpha(0); },
        [weak](bool) {
            auto self = std::static_pointer_cast<CustomAlertView>(weak.lock());
            if (self && self->m_closing)
                self->removeFromSuperview();
        });
}

void CustomAlertView::buttonTapped(int index)
{
    // A handler may close the alert or drop its last outside reference, so it is kept alive until
    // this returns.
    std::shared_ptr<View> keep = shared_from_this();
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->customAlertViewButtonTouchUpInside(*this, index);
    if (onButtonTouchUpInside) {
        // Called through a copy, so the block may replace or clear onButtonTouchUpInside while it
        // runs.
        auto block = onButtonTouchUpInside;
        block(*this, index);
    }
    // Closing is only the default: with a delegate or a block set, the handler has to call close()
    // itself.
    if (!delegate && !onButtonTouchUpInside)
        close();
}

void CustomAlertView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    const Size content = m_container ? m_container->frame().size : kDefaultContentSize;
    const double buttons = m_buttons.empty() ? 0 : kButtonHeight;
    const Size dialog { content.width, content.height + buttons };
    m_dialog->setFrame(Rect(b.midX() - dialog.width / 2, b.midY() - dialog.height / 2, dialog.width, dialog.height));
    // Only the origin is moved; the container keeps its size, which the next layout reads again.
    if (m_container)
        m_container->setFrame(Rect({ 0, 0 }, content));
    if (m_buttons.empty())
        return;
    const double w = content.width / double(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setFrame(Rect(w * double(i), content.height, w, kButtonHeight));
        // A line over the row, and one between neighbouring buttons.
        m_lines[i]->setFrame(i == 0 ? Rect(0, content.height, content.width, kHairline)
                                    : Rect(w * double(i), content.height, kHairline, kButtonHeight));
    }
}

} // namespace tov
