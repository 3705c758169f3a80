/*
 * Builds a table row that offers six resolution codes as buttons and keeps the highlight in step
 * with the settings object it is given. The buttons are made once, in the constructor, and each
 * carries its code as its tag, which ties it to easyCompressResolutionType. That value comes in
 * through setFactory, changes on a tap and is read again when the appearance changes, so the
 * colours can be rebuilt from it. The title and button frames are set in layoutSubviews.
 */
#include "compression/screens/ZKEasyVideoSizeTableViewCell.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"

namespace {

constexpr double kTitleX = 16;
constexpr double kTitleWidth = 100;
constexpr double kTitleHeight = 30;
constexpr double kButtonGap = 16;
constexpr double kButtonHeight = 36;
// The two button rows stand 44 points apart, together 80 points high, centred.
constexpr double kButtonRowPitch = 44;
// One pitch plus one button height, 44 + 36; change it together with those two or the rows drift
// off centre.
constexpr double kButtonBlockHeight = 80;
constexpr double kButtonImageSize = 16;

}

std::shared_ptr<ZKEasyVideoSizeTableViewCell> ZKEasyVideoSizeTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKEasyVideoSizeTableViewCell>({ 0, 0, 375, cellHeight() }, reuseIdentifier);
}

ZKEasyVideoSizeTableViewCell::ZKEasyVideoSizeTableViewCell(std::string reuseIdentifier)
    : TableViewCell(tov::TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_highlightBackgroundColor(ZKColorConstructors::colorWithHexRGB("#2C83FF"))
    , m_highlightTextColor(tov::Color::white())
    , m_defaultTextColor(ZKColorConstructors::colorWithHexRGB("#9DA3AD"))
{
    selectionStyle = tov::TableViewCellSelectionStyle::None;
    // setupUI paints each button with the default background, so this colour has to be chosen
    // before it runs.
    const auto style = tov::Screen::main().traits().style;
    m_defaultBackgroundColor = style == tov::UserInterfaceStyle::Dark ? tov::SystemColor::tertiarySystemBackground(style)
                                                                      : tov::SystemColor::secondarySystemBackground(style);
    setupUI();
}

std::string ZKEasyVideoSizeTableViewCell::displayStringForResolution(int64_t code)
{
    // Code 3 has no case of its own: it shares the default with unknown codes. Only "Source" is
    // looked up for translation.
    switch (code) {
    case 0:
        return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Source", "Source");
    case 1:
        return "1440P";
    case 2:
        return "1080P";
    case 4:
        return "480P";
    case 5:
        return "360P";
    default:
        return "720P";
    }
}

void ZKEasyVideoSizeTableViewCell::setupUI()
{
    m_videoSizeTitleLabel = tov::Label::create();
    m_videoSizeTitleLabel->setText(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Video Size", "Video Size"));
    m_videoSizeTitleLabel->setFont(tov::Font::systemFont(16));
    m_videoSizeTitleLabel->setNumberOfLines(1);
    m_videoSizeTitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_videoSizeTitleLabel->setMinimumScaleFactor(0.3);
    contentView()->addSubview(m_videoSizeTitleLabel);
    for (int64_t code : m_videoSizeArray) {
        auto button = tov::Button::buttonWithType(tov::ButtonType::Custom);
        button->setTitle(displayStringForResolution(code), tov::ControlStateNormal);
        button->layer()->setCornerRadius(4);
        button->layer()->setMasksToBounds(true);
        button->tag = static_cast<int>(code);
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setFont(tov::Font::systemFont(15, tov::FontWeight::Medium));
        applyButtonColors(*button, false);
        // The button stores this action, so a strong pointer to itself in the capture would keep
        // it alive for good.
        std::weak_ptr<tov::Button> weakButton = button;
        button->addAction(
            [this, weakButton](tov::Control&) {
                if (auto tapped = weakButton.lock())
                    onVideoSizeButtonTouched(*tapped);
            },
            tov::ControlEventTouchUpInside);
        contentView()->addSubview(button);
        m_resolutionButtons.push_back(button);
    }
}

void ZKEasyVideoSizeTableViewCell::applyButtonColors(tov::Button& button, bool highlighted)
{
    button.setTitleColor(highlighted ? m_highlightTextColor : m_defaultTextColor, tov::ControlStateNormal);
    button.setBackgroundColor(highlighted ? m_highlightBackgroundColor : m_defaultBackgroundColor);
}

void ZKEasyVideoSizeTableViewCell::setFactory(std::shared_ptr<ZKCompressVideoEmslFactory> factory)
{
    TOV_ASSERT_MAIN_THREAD("ZKEasyVideoSizeTableViewCell::setFactory");
    m_factory = std::move(factory);
    // A null factory is accepted: the buttons keep their present colours, and later taps still
    // reach the delegate but store nothing.
    if (!m_factory)
        return;
    for (const auto& button : m_resolutionButtons) {
        if (button->tag == m_factory->easyCompressResolutionType)
            updateButtonBackground(*button);
    }
}

void ZKEasyVideoSizeTableViewCell::setUserInterfaceStyle(tov::UserInterfaceStyle style)
{
    m_defaultBackgroundColor = style == tov::UserInterfaceStyle::Dark ? tov::SystemColor::tertiarySystemBackground(style)
                                                                      : tov::SystemColor::secondarySystemBackground(style);
    // The selection is worked out again from the factory rather than from the colours on show;
    // with no factory each button gets the default pair.
    for (const auto& button : m_resolutionButtons) {
        const bool selected = m_factory && button->tag == m_factory->easyCompressResolutionType;
        applyButtonColors(*button, selected);
    }
}

void ZKEasyVideoSizeTableViewCell::updateButtonBackground(const tov::Button& selected)
{
    for (const auto& button : m_resolutionButtons)
        applyButtonColors(*button, button.get() == &selected);
}

void ZKEasyVideoSizeTableViewCell::onVideoSizeButtonTouched(tov::Button& button)
{
    updateButtonBackground(button);
    // Stored before the delegate is called, so a receiver that reads the factory finds the new
    // code. Tapping "480P", for example, writes 4.
    if (m_factory)
        m_factory->easyCompressResolutionType = button.tag;
    if (auto receiver = m_delegate.lock())
        receiver->easyVideoSizeTableViewCellResolutionValueChanged();
}

void ZKEasyVideoSizeTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = cellHeight();
    m_videoSizeTitleLabel->setFrame({ kTitleX, (height - kTitleHeight) / 2, kTitleWidth, kTitleHeight });
    // The first 32 is the two outer margins, the second the two gaps between three columns. At a
    // width of 375 this gives (375 - 32 - 100 - 32) / 3, about 70.3: the columns start near 116,
    // 202.3 and 288.7, and the last ends at 359, 16 short of the edge.
    const double buttonWidth = (width - 32 - kTitleWidth - 32) / 3;
    for (size_t i = 0; i < m_resolutionButtons.size(); ++i) {
        // Buttons fill row by row: index 4 gives column 1, row 1. With a height of 110 the rows
        // start at 15 and 59, and the second ends at 95, leaving 15 below.
        const double column = static_cast<double>(i % 3);
        const double row = static_cast<double>(i / 3);
        auto& button = *m_resolutionButtons[i];
        button.setFrame({ kTitleX + kTitleWidth + column * (buttonWidth + kButtonGap),
            (height - kButtonBlockHeight) / 2 + row * kButtonRowPitch, buttonWidth, kButtonHeight });
        if (button.imageView() && button.imageView()->image())
            button.imageView()->setFrame({ buttonWidth - kButtonImageSize, 0, kButtonImageSize, kButtonImageSize });
    }
}
