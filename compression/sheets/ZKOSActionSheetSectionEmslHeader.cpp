/*
 * Builds the header bar of an action sheet: a cancel button on the left, an OK button on the right
 * and a stack between them for the title and extra views. Button taps go to one delegate, while a
 * second delegate supplies the extra views; both are looked up when needed, and nothing happens if
 * they are gone. The stack always starts with the previous button and the title, and reloading
 * relies on that order to know which views it may remove.
 */
#include "compression/sheets/ZKOSActionSheetSectionEmslHeader.h"

#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemColor.h"

#include <cmath>

namespace {

// The buttons' width, which is also how far the centre row keeps from each side.
constexpr double kButtonWidth = 60;

}

std::shared_ptr<ZKOSActionSheetSectionEmslHeader> ZKOSActionSheetSectionEmslHeader::create(const tov::Rect& frame)
{
    auto header = View::make<ZKOSActionSheetSectionEmslHeader>(frame);
    // The actions are added once the header is owned by a shared_ptr, so that they can hold it
    // weakly. The header owns the buttons, and a strong capture would keep all of them alive for
    // good.
    std::weak_ptr<ZKOSActionSheetSectionEmslHeader> weak = header;
    header->cancelButton()->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->cancelButtonDidPress();
        },
        tov::ControlEventTouchUpInside);
    header->doneButton()->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->doneButtonDidPress();
        },
        tov::ControlEventTouchUpInside);
    return header;
}

ZKOSActionSheetSectionEmslHeader::ZKOSActionSheetSectionEmslHeader()
    : m_stackView(tov::StackView::create())
    , m_title(tov::Label::create())
    , m_separator(View::create())
    , m_previousButton(tov::Button::buttonWithType(tov::ButtonType::Custom))
{
    m_stackView->setAxis(tov::LayoutConstraintAxis::Horizontal);
    m_stackView->setDistribution(tov::StackViewDistribution::Fill);
    m_stackView->setSpacing(10);

    m_title->setTextAlignment(tov::TextAlignment::Center);
    m_title->setFont(tov::Font::boldSystemFont(16));
    m_title->setNumberOfLines(1);
    // A long title stays on one line and shrinks to fit, down to half its size: from 16 points to
    // 8 at the least.
    m_title->setAdjustsFontSizeToFitWidth(true);
    m_title->setMinimumScaleFactor(0.5);

    m_separator->setBackgroundColor(tov::SystemColor::separator());

    // Kept for sheets that step back through pages; none does yet, so it stays hidden.
    if (auto chevron = tov::ImageResources::named("disclosureChevron"))
        m_previousButton->setImage(chevron, tov::ControlStateNormal);
    // Half a turn makes the chevron point the opposite way, so no second image is needed. The turn
    // is on the image view, not on the button, whose own frame is left alone.
    m_previousButton->imageView()->setTransform(tov::AffineTransform::makeRotation(M_PI));
    m_previousButton->setTintColor(tov::Color::yellow());
    m_previousButton->setHidden(true);

    // These two must stay first and in the stack even while the button is hidden, because
    // reloadAccessoryViews() counts on them being at positions 0 and 1.
    m_stackView->addArrangedSubview(m_previousButton);
    m_stackView->addArrangedSubview(m_title);
    addSubview(m_stackView);
    addSubview(m_separator);
    // Calling the accessors here creates both buttons, which is why layoutSubviews() can use the
    // members directly without a null check.
    addSubview(cancelButton());
    addSubview(doneButton());
}

const std::shared_ptr<tov::Button>& ZKOSActionSheetSectionEmslHeader::cancelButton()
{
    // Made on the first call and kept; later calls return the same button, so the action added in
    // create() stays attached to the one on screen.
    if (!m_cancelButton) {
        m_cancelButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
        m_cancelButton->setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"),
            tov::ControlStateNormal);
        m_cancelButton->titleLabel()->setFont(tov::Font::boldSystemFont(14));
        m_cancelButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_cancelButton->setTitleColor(ZKColorConstructors::colorWithHexRGB("#B2B2B2"), tov::ControlStateNormal);
    }
    return m_cancelButton;
}

const std::shared_ptr<tov::Button>& ZKOSActionSheetSectionEmslHeader::doneButton()
{
    if (!m_doneButton) {
        m_doneButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
        m_doneButton->setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("OK", "OK"), tov::ControlStateNormal);
        m_doneButton->titleLabel()->setFont(tov::Font::boldSystemFont(14));
        m_doneButton->setTitleColor(ZKColorConstructors::colorWithHexRGB("#1985FE"), tov::ControlStateNormal);
    }
    return m_doneButton;
}

void ZKOSActionSheetSectionEmslHeader::cancelButtonDidPress()
{
    if (auto delegate = m_delegate.lock())
        delegate->headerCancelButtonPressed();
}

void ZKOSActionSheetSectionEmslHeader::doneButtonDidPress()
{
    if (auto delegate = m_delegate.lock())
        delegate->headerDoneButtonPressed();
}

void ZKOSActionSheetSectionEmslHeader::setAccessoryViewsDelegate(std::weak_ptr<ActionSheetAccessoryViewsDelegate> delegate)
{
    m_accessoryViewsDelegate = std::move(delegate);
    // The views are added at once, so no reload is needed after setting the delegate.
    appendAccessoryViews();
}

void ZKOSActionSheetSectionEmslHeader::reloadAccessoryViews()
{
    // A copy of the list, so removing views from the stack does not shift the positions the loop
    // is walking through.
    const auto arranged = m_stackView->arrangedSubviews();
    // Begins after the previous button and the title: with two extra views the list has four
    // entries, and those at 2 and 3 are removed.
    for (size_t i = 2; i < arranged.size(); ++i) {
        m_stackView->removeArrangedSubview(arranged[i].get());
        // The view is taken out of the view tree as well as out of the arranged list, so it leaves
        // the screen and not just the stack's layout.
        arranged[i]->removeFromSuperview();
    }
    appendAccessoryViews();
}

void ZKOSActionSheetSectionEmslHeader::appendAccessoryViews()
{
    auto delegate = m_accessoryViewsDelegate.lock();
    // Without a delegate nothing is added, so a reload then leaves the previous button and the
    // title alone in the stack.
    if (!delegate)
        return;
    for (const auto& view : delegate->accessoryViewsForHeader(*this))
        m_stackView->addArrangedSubview(view);
    m_stackView->setNeedsLayout();
}

void ZKOSActionSheetSectionEmslHeader::layoutSubviews()
{
    View::layoutSubviews();
    // Horizontal positions follow the safe area, so a landscape notch never covers a button.
    const tov::Rect b = bounds();
    const tov::EdgeInsets safe = safeAreaInsets();
    const double left = b.minX() + safe.left;
    const double right = b.maxX() - safe.right;
    // Keeps a button's width free on both sides, so a long title or extra views get no room under
    // the buttons. With a width of 812 and insets of 44 on each side, left is 44 and right is 768,
    // and the stack starts at 104 with a width of 724 - 120 = 604.
    m_stackView->setFrame({ left + kButtonWidth, 0, std::max(0.0, right - left - 2 * kButtonWidth), b.height() });
    // A line half a point thick, starting one point above the bottom edge: at a height of 50 it
    // covers 49 to 49.5.
    m_separator->setFrame({ left, b.height() - 1, right - left, 0.5 });
    m_cancelButton->setFrame({ left, 0, kButtonWidth, b.height() });
    m_doneButton->setFrame({ right - kButtonWidth, 0, kButtonWidth, b.height() });
}
