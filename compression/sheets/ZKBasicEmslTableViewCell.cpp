/*
 * Builds a sheet row from three views on the content view and places them anew at each layout
 * pass: the detail takes a fixed width at the right, and the title gets what is left beside the
 * mark.
 */
#include "compression/sheets/ZKBasicEmslTableViewCell.h"

#include "compression/sheets/ZKSheetRowLayout.h"

std::shared_ptr<ZKBasicEmslTableViewCell> ZKBasicEmslTableViewCell::create(tov::TableViewCellStyle style,
    const std::string& reuseIdentifier)
{
    return make<ZKBasicEmslTableViewCell>({ 0, 0, 320, 44 }, style, reuseIdentifier);
}

ZKBasicEmslTableViewCell::ZKBasicEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_imageView(tov::ImageView::create())
    , m_titleLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_detailLabel(ZKSheetRowLayout::makeDetailLabel())
{
    m_titleLabel->setText("");
    m_detailLabel->setText("");
    m_detailLabel->setTextAlignment(tov::TextAlignment::Right);
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_detailLabel);
}

void ZKBasicEmslTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    m_imageView->setFrame(ZKSheetRowLayout::markFrame(b.height() / 2));
    const double detailWidth = 110;
    m_detailLabel->setFrame({ b.maxX() - ZKSheetRowLayout::kSideMargin - detailWidth, 0, detailWidth, b.height() });
    // The title ends 8 short of the detail, so the detail's frame has to be set first. On a very
    // narrow row the difference turns negative, and the width is held at 0.
    m_titleLabel->setFrame({ ZKSheetRowLayout::kTextLeft, 0,
        std::max(0.0, m_detailLabel->frame().minX() - ZKSheetRowLayout::kTextLeft - 8), b.height() });
}
