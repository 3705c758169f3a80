/*
 * Builds the bar once and then places its parts by frame whenever it is laid out. The constructor
 * fills in the stack, title and hairline and, through the two button getters, makes the buttons as
 * well. create() adds the close button's action afterwards, because that action needs a weak
 * pointer to a finished, shared header. A press then goes from the button to doneButtonDidPress()
 * and on to the delegate, if one is still alive.
 */
#include "settings/shared/ZKOSEncodingTypeEmslViewControllerHeader.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace {

// The title row keeps this far from either side, clear of the two buttons.
constexpr double kTitleInset = 60;
constexpr double kCaptionLeft = 16;
constexpr double kCaptionWidth = 100;
// Equal to kTitleInset, so the title row ends exactly where the close button begins; change the
// two together.
constexpr double kCloseWidth = 60;

}

std::shared_ptr<ZKOSEncodingTypeEmslViewControllerHeader> ZKOSEncodingTypeEmslViewControllerHeader::create(const tov::Rect& frame)
{
    auto header = View::make<ZKOSEncodingTypeEmslViewControllerHeader>(frame);
    // The header owns the button and the button owns this action, so a strong capture would keep
    // the header alive for good.
    std::weak_ptr<ZKOSEncodingTypeEmslViewControllerHeader> weak = header;
    header->doneButton()->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->doneButtonDidPress();
        },
        tov::ControlEventTouchUpInside);
    return header;
}

ZKOSEncodingTypeEmslViewControllerHeader::ZKOSEncodingTypeEmslViewControllerHeader()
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
    m_title->setAdjustsFontSizeToFitWidth(true);
    // A long title stays on one line and may shrink to half its size, from 16 points down to 8.
    m_title->setMinimumScaleFactor(0.5);
    m_separator->setBackgroundColor(tov::SystemColor::separator());
    // No page to step back to in this sheet.
    m_previousButton->setHidden(true);
    m_stackView->addArrangedSubview(m_previousButton);
    m_stackView->addArrangedSubview(m_title);
    addSubview(m_stackView);
    // These getters make the buttons on this first call; layoutSubviews() later gets the same
    // objects back. They are added after the stack and so lie in front of it.
    addSubview(cancelButton());
    addSubview(doneButton());
    addSubview(m_separator);
}

const std::shared_ptr<tov::Button>& ZKOSEncodingTypeEmslViewControllerHeader::cancelButton()
{
    if (!m_cancelButton) {
        m_cancelButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
        m_cancelButton->setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("More Settings", "More Settings"),
            tov::ControlStateNormal);
        m_cancelButton->titleLabel()->setFont(tov::Font::boldSystemFont(15));
        m_cancelButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_cancelButton->titleLabel()->setMinimumScaleFactor(0.5);
        m_cancelButton->setTitleColor(ZKColorConstructors::colorWithHexRGB("#B2B2B2"), tov::ControlStateNormal);
        m_cancelButton->contentHorizontalAlignment = tov::ControlContentHorizontalAlignment::Left;
        m_cancelButton->accessibilityIdentifier = "moreSettings.caption";
    }
    return m_cancelButton;
}

const std::shared_ptr<tov::Button>& ZKOSEncodingTypeEmslViewControllerHeader::doneButton()
{
    if (!m_doneButton) {
        m_doneButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
        m_doneButton->titleLabel()->setFont(tov::Font::boldSystemFont(14));
        m_doneButton->setTitleColor(ZKColorConstructors::colorWithHexRGB("#1985FE"), tov::ControlStateNormal);
        m_doneButton->setImage(tov::ImageResources::named(kCloseImageName), tov::ControlStateNormal);
        m_doneButton->accessibilityIdentifier = "moreSettings.close";
    }
    return m_doneButton;
}

void ZKOSEncodingTypeEmslViewControllerHeader::cancelButtonDidPress()
{
    // The locked pointer keeps the listener alive until the call returns, even if the listener
    // gives up its other owners while closing. Without a delegate the press is dropped.
    if (auto listener = delegate())
        listener->headerCancelButtonDidPress();
}

void ZKOSEncodingTypeEmslViewControllerHeader::doneButtonDidPress()
{
    if (auto listener = delegate())
        listener->headerDoneButtonDidPress();
}

void ZKOSEncodingTypeEmslViewControllerHeader::layoutSubviews()
{
    View::layoutSubviews();
    const tov::Rect b = bounds();
    const tov::EdgeInsets insets = safeAreaInsets();
    // Only the side insets count here; the parts take the bar's full height. At a width of 390
    // without insets the title row starts at 60 and is 270 wide, and the close button starts at
    // 330.
    const double left = b.minX() + insets.left;
    const double right = b.maxX() - insets.right;
    // A header made with the default empty frame would give 0 - 120 here, so the width is held at
    // zero.
    m_stackView->setFrame({ left + kTitleInset, 0, std::max(0.0, right - left - 2 * kTitleInset), b.height() });
    cancelButton()->setFrame({ left + kCaptionLeft, 0, kCaptionWidth, b.height() });
    doneButton()->setFrame({ right - kCloseWidth, 0, kCloseWidth, b.height() });
    // In a bar 50 high the line runs from 49 to 49.5.
    m_separator->setFrame({ left, b.height() - 1, right - left, 0.5 });
}
