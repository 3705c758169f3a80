/*
 * Shows a centred block of a drawn paper icon and three text lines. iconRect is the single source
 * of the geometry: layoutSubviews stacks the labels under it and drawRect draws the sheet inside
 * it, so the two stay aligned at any size.
 */
#include "platform/services/PreviewEmptyView.h"

#include "platform/services/PreviewContent.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"

namespace tov {

namespace {

// The icon's size and the gaps, in points, as the phone lays out its empty preview.
constexpr Size kIconSize { 84, 108 };
constexpr double kFold = 24;
constexpr double kIconToName = 20;
constexpr double kLineHeight = 22;
constexpr double kSideMargin = 24;

} // namespace

// Without a file size the third label is emptied and hidden, but its line still counts in the
// layout, so the icon and name sit at the same place either way.
std::shared_ptr<PreviewEmptyView> PreviewEmptyView::create(const std::string& name, const std::string& kind, std::optional<uint64_t> fileSize,
    const Rect& frame)
{
    auto view = View::make<PreviewEmptyView>(frame);
    view->m_name->setText(name);
    view->m_kind->setText(kind);
    view->m_size->setText(fileSize ? PreviewContent::fileSizeDescription(*fileSize) : std::string());
    view->m_size->setHidden(!fileSize);
    return view;
}

PreviewEmptyView::PreviewEmptyView()
{
    setBackgroundColor(Color::white());
    // The icon is centred in the bounds, so a resize must draw it again instead of stretching the
    // old drawing.
    setContentMode(ContentMode::Redraw);
    accessibilityIdentifier = "PreviewEmpty";
    m_name = Label::create();
    m_name->setFont(Font::systemFont(17, FontWeight::Semibold));
    m_name->accessibilityIdentifier = "PreviewEmptyName";
    m_kind = Label::create();
    m_kind->accessibilityIdentifier = "PreviewEmptyKind";
    m_size = Label::create();
    m_size->accessibilityIdentifier = "PreviewEmptySize";
    for (const auto& label : { m_name, m_kind, m_size }) {
        label->setTextAlignment(TextAlignment::Center);
        label->setLineBreakMode(LineBreakMode::TruncateMiddle);
        addSubview(label);
    }
    for (const auto& label : { m_kind, m_size }) {
        label->setFont(Font::systemFont(13));
        label->setTextColor(Color::fromWhite(0.45, 1));
    }
    m_name->setTextColor(Color::black());
}

// The block is 108 + 20 + 3 * 22 = 194 points high. In 375 by 600 the icon starts at x 145.5, y
// 203. In a view lower than 194 it stays at the top and the text runs past the bottom.
Rect PreviewEmptyView::iconRect() const
{
    const Rect b = bounds();
    const double blockHeight = kIconSize.height + kIconToName + 3 * kLineHeight;
    return Rect((b.width() - kIconSize.width) / 2, std::max(0.0, (b.height() - blockHeight) / 2), kIconSize.width, kIconSize.height);
}

void PreviewEmptyView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect icon = iconRect();
    // Stops at zero for views narrower than the two margins.
    const double width = std::max(0.0, bounds().width() - 2 * kSideMargin);
    double y = icon.maxY() + kIconToName;
    for (const auto& label : { m_name, m_kind, m_size }) {
        label->setFrame(Rect(kSideMargin, y, width, kLineHeight));
        y += kLineHeight;
    }
}

void PreviewEmptyView::drawRect(GraphicsContext& context, const Rect& rect)
{
    View::drawRect(context, rect);
    // A sheet of paper with its top right corner folded.
    const Rect icon = iconRect();
    // The outline skips the top right corner with a diagonal from 24 points left of it to 24
    // points below it; close adds the left edge.
    BezierPath sheet;
    sheet.moveTo({ icon.minX(), icon.minY() });
    sheet.lineTo({ icon.maxX() - kFold, icon.minY() });
    sheet.lineTo({ icon.maxX(), icon.minY() + kFold });
    sheet.lineTo({ icon.maxX(), icon.maxY() });
    sheet.lineTo({ icon.minX(), icon.maxY() });
    sheet.close();
    context.setFillColor(Color::fromWhite(0.96, 1));
    context.fillPath(sheet);
    context.setStrokeColor(Color::fromWhite(0.72, 1));
    context.setLineWidth(1.5);
    context.strokePath(sheet);
    // Left open and only stroked: its two lines form the folded triangle together with the sheet's
    // diagonal, which is already drawn. It uses the stroke colour and width set above.
    BezierPath fold;
    fold.moveTo({ icon.maxX() - kFold, icon.minY() });
    fold.lineTo({ icon.maxX() - kFold, icon.minY() + kFold });
    fold.lineTo({ icon.maxX(), icon.minY() + kFold });
    context.strokePath(fold);
}

} // namespace tov
