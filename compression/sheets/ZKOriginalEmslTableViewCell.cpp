/*
 * Builds the row once in the constructor and from then on only recolours and repositions it. The
 * two texts on the left and the mark's picture come from the sheet through the getters, while the
 * detail text is fixed at construction. Colours start from the defaults, may be greyed by
 * disabledTableViewCell, and return to the defaults when the table reuses the row. Frames are
 * worked out again from the content view's bounds in each layout pass.
 */
#include "compression/sheets/ZKOriginalEmslTableViewCell.h"

#include "compression/sheets/ZKSheetRowLayout.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKOriginalEmslTableViewCell> ZKOriginalEmslTableViewCell::create(tov::TableViewCellStyle style,
    const std::string& reuseIdentifier)
{
    return make<ZKOriginalEmslTableViewCell>({ 0, 0, 320, cellHeight() }, style, reuseIdentifier);
}

ZKOriginalEmslTableViewCell::ZKOriginalEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_originalTitleLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_imageView(tov::ImageView::create())
    , m_titleLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_detailLabel(ZKSheetRowLayout::makeDetailLabel())
{
    m_originalTitleLabel->setFont(tov::Font::systemFont(15, tov::FontWeight::Semibold));
    m_titleLabel->setText("");
    m_detailLabel->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Source", "Source"));
    m_detailLabel->setTextAlignment(tov::TextAlignment::Right);
    applyDefaultColors();
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_originalTitleLabel);
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_detailLabel);
}

void ZKOriginalEmslTableViewCell::applyDefaultColors()
{
    m_originalTitleLabel->setTextColor(tov::SystemColor::label());
    m_titleLabel->setTextColor(tov::SystemColor::label());
    m_detailLabel->setTextColor(tov::Color::gray());
}

void ZKOriginalEmslTableViewCell::disabledTableViewCell()
{
    m_originalTitleLabel->setTextColor(disabledTextColor());
    m_titleLabel->setTextColor(disabledTextColor());
    m_detailLabel->setTextColor(disabledTextColor());
}

// This class puts back only colours and selection style. It does not touch the texts or the mark,
// so whoever fills a reused row sets them again, and greys the row after this call if needed.
void ZKOriginalEmslTableViewCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    applyDefaultColors();
    selectionStyle = tov::TableViewCellSelectionStyle::Default;
}

void ZKOriginalEmslTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    const double left = ZKSheetRowLayout::kTextLeft;
    const double detailWidth = 90;
    // At a width of 320 this gives 320 - 48 - 16 - 90 - 8 = 158: the texts end at 206 and the
    // detail begins at 214. The clamp keeps a very narrow row from getting a negative width.
    const double textWidth = std::max(0.0, b.width() - left - ZKSheetRowLayout::kSideMargin - detailWidth - 8);
    m_imageView->setFrame(ZKSheetRowLayout::markFrame(b.height() / 2));
    m_originalTitleLabel->setFrame({ left, 14, textWidth, 24 });
    m_titleLabel->setFrame({ left, 42, textWidth, 24 });
    m_detailLabel->setFrame({ b.maxX() - ZKSheetRowLayout::kSideMargin - detailWidth, 0, detailWidth, b.height() });
}
