/*
 * Lays out a caption beside a row of percentage segments and carries the user's pick to the shared
 * factory. The control's action calls the change handler, which writes the index and then tells
 * the delegate. The factory and the delegate are set after creation, and the row works without
 * either.
 */
#include "compression/screens/ZKEasyBitrateTableViewCell.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/SystemColor.h"

namespace {

constexpr double kTitleX = 16;
constexpr double kTitleWidth = 80;
constexpr double kSpacing = 5;
// "50%": the factory's starting quality index.
constexpr int64_t kStartSegment = 3;

}

std::shared_ptr<ZKEasyBitrateTableViewCell> ZKEasyBitrateTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKEasyBitrateTableViewCell>({ 0, 0, 375, kRowHeight }, reuseIdentifier);
}

ZKEasyBitrateTableViewCell::ZKEasyBitrateTableViewCell(std::string reuseIdentifier)
    : TableViewCell(tov::TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_titleLabel(tov::Label::create())
    , m_segmentedControl(tov::SegmentedControl::create({ "100%", "85%", "70%", "50%", "30%", "15%" }))
{
    m_titleLabel->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Video Quality", "Video Quality"));
    m_titleLabel->setTextAlignment(tov::TextAlignment::Left);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.3);
    contentView()->addSubview(m_titleLabel);
    m_segmentedControl->setSelectedSegmentIndex(kStartSegment);
    // The segments sit on the secondary background; the row around them stays clear.
    m_segmentedControl->setBackgroundColor(tov::SystemColor::secondarySystemBackground());
    // The cell owns the control that keeps this action, so a shared_ptr to the cell would form a
    // cycle. The bare pointer relies on the control sending no events after the cell is gone.
    m_segmentedControl->addAction(
        [this](tov::Control& control) {
            segmentedControlValueChanged(static_cast<tov::SegmentedControl&>(control).selectedSegmentIndex());
        },
        tov::ControlEventValueChanged);
    contentView()->addSubview(m_segmentedControl);
}

void ZKEasyBitrateTableViewCell::segmentedControlValueChanged(int64_t index)
{
    TOV_ASSERT_MAIN_THREAD("ZKEasyBitrateTableViewCell::segmentedControlValueChanged");
    // The factory is written first, so a delegate that reads it when told finds the new index. The
    // delegate is told even when no factory is set.
    if (m_factory)
        m_factory->selectedCompressBitRateIndex = index;
    if (auto receiver = m_delegate.lock())
        receiver->easyBitrateTableViewCellBitRateValueChanged();
}

void ZKEasyBitrateTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    m_titleLabel->setFrame({ kTitleX, 0, kTitleWidth, b.height() });
    // The segments start at 16 + 80 + 5 = 101. In a row 375 wide they get 375 - 5 - 101 = 269;
    // below 106 the width would turn negative, so it is held at 0.
    const double x = kTitleX + kTitleWidth + kSpacing;
    m_segmentedControl->setFrame({ x, 0, std::max(0.0, b.width() - kSpacing - x), b.height() });
}
