/*
 * Draws a table row's small marks as vector shapes. The glyph is fixed at creation and decides the
 * natural size, the reported class name, whether touches are taken and which branch of drawRect
 * runs. Tint and selection can change later and affect only some glyphs.
 */
#include "platform/ui/TableViewCellAccessoryView.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"

namespace tov {

namespace {

// The platform's destructive red.
const Color kDeleteRed(1, 59.0 / 255, 48.0 / 255);
// The chevron's grey.
const Color kChevronGrey(196.0 / 255, 196.0 / 255, 199.0 / 255);

}

std::shared_ptr<TableViewCellAccessoryView> TableViewCellAccessoryView::create(TableViewCellAccessoryGlyph glyph)
{
    auto view = make<TableViewCellAccessoryView>({}, glyph);
    // Drawing works from the bounds, so the view gets its glyph's natural size before anyone lays
    // it out.
    view->setFrame(Rect({}, view->intrinsicContentSize()));
    return view;
}

TableViewCellAccessoryView::TableViewCellAccessoryView(TableViewCellAccessoryGlyph glyph)
    : m_glyph(glyph)
{
    // The shape is drawn again for a new size instead of stretching the old picture.
    setContentMode(ContentMode::Redraw);
    // The selection circle takes no touches of its own either, so it does not catch a tap meant
    // for the row.
    userInteractionEnabled = glyph == TableViewCellAccessoryGlyph::DeleteControl;
}

std::string TableViewCellAccessoryView::className() const
{
    switch (m_glyph) {
    case TableViewCellAccessoryGlyph::Chevron:
        return "DisclosureIndicator";
    case TableViewCellAccessoryGlyph::Checkmark:
        return "Checkmark";
    case TableViewCellAccessoryGlyph::DeleteControl:
        return "DeleteControl";
    case TableViewCellAccessoryGlyph::SelectionCircle:
        return "SelectionCircle";
    }
    return "Accessory";
}

Size TableViewCellAccessoryView::intrinsicContentSize() const
{
    switch (m_glyph) {
    case TableViewCellAccessoryGlyph::Chevron:
        return { 8, 13 };
    case TableViewCellAccessoryGlyph::Checkmark:
        return { 14, 11 };
    case TableViewCellAccessoryGlyph::DeleteControl:
    case TableViewCellAccessoryGlyph::SelectionCircle:
        return { 22, 22 };
    }
    return {};
}

uint64_t TableViewCellAccessoryView::drawingFingerprint() const
{
    // The checkmark and the selected circle take the tint, which comes from the superviews.
    return Fingerprint().add(tintColor()).value();
}

void TableViewCellAccessoryView::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    const Point c = b.center();
    switch (m_glyph) {
    case TableViewCellAccessoryGlyph::Chevron: {
        // The 1.5-point inset leaves room for half of the 2-point stroke. At 8 by 13 the line runs
        // from (1.5, 1.5) to (6.5, 6.5) and back to (1.5, 11.5).
        BezierPath path;
        path.moveTo({ b.minX() + 1.5, b.minY() + 1.5 });
        path.lineTo({ b.maxX() - 1.5, c.y });
        path.lineTo({ b.minX() + 1.5, b.maxY() - 1.5 });
        context.setStrokeColor(kChevronGrey);
        context.setLineWidth(2);
        context.strokePath(path);
        break;
    }
    case TableViewCellAccessoryGlyph::Checkmark: {
        BezierPath path;
        path.moveTo({ b.minX() + 1, c.y });
        // The low corner sits 38 percent across, giving a short left arm and a long right one: at
        // 14 by 11 it is near (5.3, 9.5).
        path.lineTo({ b.minX() + b.width() * 0.38, b.maxY() - 1.5 });
        path.lineTo({ b.maxX() - 1, b.minY() + 1 });
        context.setStrokeColor(tintColor());
        context.setLineWidth(2);
        context.strokePath(path);
        break;
    }
    case TableViewCellAccessoryGlyph::DeleteControl: {
        context.setFillColor(kDeleteRed);
        context.fillEllipse(b.insetBy(1, 1));
        context.setFillColor(Color::white());
        // The minus bar is centered: in the 22-point area it covers x 5 to 17 and y 10 to 12.
        context.fillRect(Rect(c.x - 6, c.y - 1, 12, 2));
        break;
    }
    case TableViewCellAccessoryGlyph::SelectionCircle: {
        // The inset keeps the outer half of the 1.5-point outline, 0.75 points, inside the bounds.
        const Rect circle = b.insetBy(1, 1);
        if (isSelected()) {
            context.setFillColor(tintColor());
            context.fillEllipse(circle);
            BezierPath check;
            // These offsets are fixed distances from the center, so the check does not scale with
            // the view.
            check.moveTo({ c.x - 5, c.y });
            check.lineTo({ c.x - 1.5, c.y + 3.5 });
            check.lineTo({ c.x + 5, c.y - 4 });
            context.setStrokeColor(Color::white());
            context.setLineWidth(2);
            context.strokePath(check);
        } else {
            context.setStrokeColor(SystemColor::systemGray());
            context.setLineWidth(1.5);
            context.strokePath(BezierPath::ovalInRect(circle));
        }
        break;
    }
    }
}

std::string TableViewCellAccessoryView::debugDetails() const
{
    std::string out = View::debugDetails();
    // Selection is reported for the circle alone, because setEditingControl also passes the row's
    // selection to a delete control, which looks the same either way.
    if (m_glyph == TableViewCellAccessoryGlyph::SelectionCircle && isSelected())
        out += " selected";
    return out;
}

} // namespace tov
