/*
 * Builds one table row, keeps its selection, editing and swipe state, and passes taps on its
 * buttons to the table. Setters change the state, swap the affected subviews and ask for layout;
 * layoutSubviews then derives the frames from the bounds, the swipe offset and the controls
 * present. Selection, highlight and the editing control's glyph meet in updateSelectionLook, which
 * decides whether the selection background shows. Button actions hold the cell weakly and reach
 * the table through m_table, so a tap does nothing once either is gone.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/SystemColor.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The platform's row metrics: content margins, the default row height and the
// vertical padding around text in self-sizing rows.
constexpr double kMargin = 16;
constexpr double kDefaultRowHeight = 44;
constexpr double kTextPadding = 11;
// Space between the content and the accessory.
constexpr double kAccessorySpacing = 10;
// The text fonts: 17-point text, 12-point subtitle detail, 15-point value-2 title.
constexpr double kTextSize = 17;
constexpr double kSubtitleSize = 12;
constexpr double kValue2TitleSize = 15;
// How long an animated selection change fades.
constexpr double kSelectionFade = 0.3;
// The platform's selected-row grey and destructive red.
const Color kSelectedGrey(209.0 / 255, 209.0 / 255, 214.0 / 255);
const Color kDeleteRed(1, 59.0 / 255, 48.0 / 255);

}

// The starting width matters to sizeThatFits: asked with no width, a cell that was never resized
// measures for 320 points.
std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, const std::string& reuseIdentifier)
{
    return make<TableViewCell>({ 0, 0, 320, kDefaultRowHeight }, style, reuseIdentifier);
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(View::create())
    , m_textLabel(Label::create())
{
    setBackgroundColor(SystemColor::systemBackground());
    setClipsToBounds(true);
    addSubview(m_contentView);
    m_textLabel->setFont(Font::systemFont(style == TableViewCellStyle::Value2 ? kValue2TitleSize : kTextSize));
    m_contentView->addSubview(m_textLabel);
    // The detail label exists for exactly the non-default styles; layoutSubviews relies on this
    // and uses it unchecked in their cases.
    if (style != TableViewCellStyle::Default) {
        m_detailTextLabel = Label::create();
        m_detailTextLabel->setTextColor(SystemColor::secondaryLabel());
        m_detailTextLabel->setFont(Font::systemFont(style == TableViewCellStyle::Subtitle ? kSubtitleSize : kTextSize));
        if (style == TableViewCellStyle::Value1)
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        if (style == TableViewCellStyle::Value2) {
            m_textLabel->setTextAlignment(TextAlignment::Right);
            m_textLabel->setTextColor(SystemColor::systemBlue());
            m_detailTextLabel->setTextColor(SystemColor::label());
        }
        m_contentView->addSubview(m_detailTextLabel);
    }
    m_separator = Layer::create();
    m_separator->setHidden(true);
    // Keeps the line in front of the content and background layers, whatever order subviews are
    // added in later.
    m_separator->setZPosition(100);
    layer()->addSublayer(m_separator);
}

// Asking is enough to create the view. Until it has an image, layout gives it an empty frame and
// the text stays at the margin.
std::shared_ptr<ImageView> TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = ImageView::create();
        m_imageView->setContentMode(ContentMode::ScaleAspectFit);
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (view == m_accessoryView)
        return;
    m_accessoryView = std::move(view);
    updateAccessory();
}

// Rebuilds the trailing marks from nothing, because a change of type may need two marks, one or
// none. A custom accessory view wins over the type; the type is kept and shows again when that
// view is set to null.
void TableViewCell::updateAccessory()
{
    if (m_shownAccessory)
        m_shownAccessory->removeFromSuperview();
    if (m_shownChevron)
        m_shownChevron->removeFromSuperview();
    m_shownAccessory = nullptr;
    m_shownChevron = nullptr;
    std::weak_ptr<View> weakSelf = weak_from_this();
    auto detailButton = [&] {
        auto button = Button::buttonWithType(ButtonType::DetailDisclosure);
        // The cell owns the button and the button owns this action, so a strong capture would keep
        // the cell alive in a cycle.
        button->addAction(
            [weakSelf](Control&) {
                auto self = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
                if (auto table = self ? self->m_table.lock() : nullptr)
                    table->accessoryButtonTapped(*self);
            },
            ControlEventTouchUpInside);
        return button;
    };
    if (m_accessoryView) {
        m_shownAccessory = m_accessoryView;
    } else {
        switch (m_accessoryType) {
        case TableViewCellAccessoryType::None:
            break;
        case TableViewCellAccessoryType::DisclosureIndicator:
            m_shownAccessory = TableViewCellAccessoryView::create(TableViewCellAccessoryGlyph::Chevron);
            break;
        case TableViewCellAccessoryType::Checkmark:
            m_shownAccessory = TableViewCellAccessoryView::create(TableViewCellAccessoryGlyph::Checkmark);
            break;
        case TableViewCellAccessoryType::DetailButton:
            m_shownAccessory = detailButton();
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            m_shownAccessory = detailButton();
            m_shownChevron = TableViewCellAccessoryView::create(TableViewCellAccessoryGlyph::Chevron);
            break;
        }
    }
    if (m_shownAccessory)
        addSubview(m_shownAccessory);
    if (m_shownChevron)
        addSubview(m_shownChevron);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (m_editingControl && m_editingControl->glyph() == TableViewCellAccessoryGlyph::SelectionCircle)
        m_editingControl->setSelected(selected);
    updateSelectionLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionLook(animated);
}

// Shows or hides the selection background for the current state. The view is made lazily, and an
// animated hide ends in a completion that checks the state again.
void TableViewCell::updateSelectionLook(bool animated)
{
    // Rows picked with selection circles in edit mode show the circle, not the grey.
    const bool circle = m_editingControl && m_editingControl->glyph() == TableViewCellAccessoryGlyph::SelectionCircle;
    // A highlight shows even beside a selection circle, while selection alone does not: selected,
    // circle present and not highlighted gives false.
    const bool shown = selectionStyle != TableViewCellSelectionStyle::None && (m_highlighted || (m_selected && !circle));
    if (!m_selectedBackgroundView) {
        if (!shown)
            return;
        // The platform's grey, made the first time the row shows a selection.
        m_selectedBackgroundView = View::create(bounds());
        m_selectedBackgroundView->setBackgroundColor(kSelectedGrey);
        // Directly under the content view, and so above a background view, which setBackgroundView
        // puts at index 0.
        insertSubviewBelow(m_selectedBackgroundView, m_contentView.get());
    }
    if (!animated) {
        m_selectedBackgroundView->setHidden(!shown);
        // An earlier fade may have left the alpha at 0, which would keep an unhidden view
        // invisible.
        m_selectedBackgroundView->setAlpha(1);
        return;
    }
    std::weak_ptr<View> weak = m_selectedBackgroundView;
    std::weak_ptr<View> weakCell = weak_from_this();
    if (shown) {
        m_selectedBackgroundView->setHidden(false);
        m_selectedBackgroundView->setAlpha(0);
        ViewAnimation::animate(kSelectionFade, [&] { m_selectedBackgroundView->setAlpha(1); });
    } else {
        ViewAnimation::animate(
            kSelectionFade, [&] { m_selectedBackgroundView->setAlpha(0); },
            [weak, weakCell](bool finished) {
                auto view = weak.lock();
                auto cell = std::static_pointer_cast<TableViewCell>(weakCell.lock());
                // The row may be selected or highlighted again while the fade runs, and hiding the
                // view then would wipe out the new look. An unfinished fade changes nothing here
                // either.
                if (view && cell && finished && !cell->m_selected && !cell->m_highlighted) {
                    view->setHidden(true);
                    view->setAlpha(1);
                }
            });
    }
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

// A null view drops the current one, and the next look update that shows a selection makes the
// default grey again.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    if (m_selectedBackgroundView) {
        insertSubviewBelow(m_selectedBackgroundView, m_contentView.get());
        // Applied at once, so that a view given to an unselected row does not appear until the row
        // is selected or highlighted.
        updateSelectionLook(false);
    }
    setNeedsLayout();
}

// Leaving edit mode removes the control, but entering it only records the state: the control comes
// separately through setEditingControl. An open swipe closes in both directions.
void TableViewCell::setEditing(bool editing, bool)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (!editing)
        setEditingControl(nullptr);
    setSwipeReveal(0);
    // setSwipeReveal asks for layout only when the reveal changes, so a row that was not swiped
    // needs this request.
    setNeedsLayout();
}

void TableViewCell::setEditingControl(std::shared_ptr<TableViewCellAccessoryView> control)
{
    // A control with the same glyph is kept, along with its action and selected state, and the one
    // passed in is dropped.
    if (m_editingControl && control && m_editingControl->glyph() == control->glyph())
        return;
    if (m_editingControl)
        m_editingControl->removeFromSuperview();
    m_editingControl = std::move(control);
    if (m_editingControl) {
        // The new control must pick up a selection made earlier, since setSelected returns early
        // when the value does not change.
        m_editingControl->setSelected(m_selected);
        if (m_editingControl->glyph() == TableViewCellAccessoryGlyph::DeleteControl) {
            std::weak_ptr<View> weakSelf = weak_from_this();
            m_editingControl->addAction(
                [weakSelf](Control&) {
                    auto self = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
                    if (auto table = self ? self->m_table.lock() : nullptr)
                        table->editingControlTapped(*self);
                },
                ControlEventTouchUpInside);
        }
        addSubview(m_editingControl);
    }
    // A circle coming or going changes whether a selected row shows its background.
    updateSelectionLook(false);
    setNeedsLayout();
}

std::shared_ptr<Button> TableViewCell::ensureDeleteButton()
{
    if (m_deleteButton)
        return m_deleteButton;
    m_deleteButton = Button::create();
    m_deleteButton->setBackgroundColor(kDeleteRed);
    m_deleteButton->setTitleColor(Color::white(), ControlStateNormal);
    std::weak_ptr<View> weakSelf = weak_from_this();
    m_deleteButton->addAction(
        [weakSelf](Control&) {
            auto self = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
            if (auto table = self ? self->m_table.lock() : nullptr)
                table->deleteConfirmed(*self);
        },
        ControlEventTouchUpInside);
    addSubview(m_deleteButton);
    return m_deleteButton;
}

// Negative reveals count as 0. The delete button is made on the first positive reveal, then kept
// and hidden when the swipe closes.
void TableViewCell::setSwipeReveal(double reveal)
{
    reveal = std::max(0.0, reveal);
    if (reveal == m_swipeReveal)
        return;
    m_swipeReveal = reveal;
    if (reveal > 0)
        ensureDeleteButton();
    if (m_deleteButton)
        m_deleteButton->setHidden(reveal <= 0);
    setNeedsLayout();
    // Lays out now, so the frames already match the new reveal when this returns.
    layoutIfNeeded();
}

// Writes the fields directly instead of calling the virtual setters, so subclass overrides do not
// run and the look is refreshed once, without animation.
void TableViewCell::prepareForReuse()
{
    m_selected = false;
    m_highlighted = false;
    if (m_editingControl)
        m_editingControl->setSelected(false);
    updateSelectionLook(false);
    setSwipeReveal(0);
    // A cell whose row was deleted may have been faded out before it comes back for another row.
    setAlpha(1);
}

Size TableViewCell::sizeThatFits(Size size) const
{
    const double width = size.width > 0 ? size.width : bounds().width();
    double text = m_textLabel->text().empty() ? 0 : m_textLabel->sizeThatFits({ width - 2 * kMargin, 0 }).height;
    // Only the subtitle style stacks its labels; in the other styles the detail sits beside the
    // title and adds no height.
    if (m_style == TableViewCellStyle::Subtitle && m_detailTextLabel && !m_detailTextLabel->text().empty())
        text += m_detailTextLabel->sizeThatFits({ width - 2 * kMargin, 0 }).height;
    // Text 20 points high needs 20 + 22 = 42 and gets the default 44; text 40 points high gets 62.
    double height = std::max(kDefaultRowHeight, text + 2 * kTextPadding);
    // Custom subviews count by the bottom edge of their present frame, so one ending at 70 raises
    // the row to at least 70. Hidden ones are ignored.
    for (const auto& sub : m_contentView->subviews()) {
        if (sub != m_textLabel && sub != m_detailTextLabel && sub != m_imageView && !sub->isHidden())
            height = std::max(height, sub->frame().maxY());
    }
    return { width, height };
}

// Works from the outside in: backgrounds, editing control, accessory, content view, then the
// labels inside it. The order matters because the accessory fixes the content's right edge, and
// the labels need the content view's new bounds.
void TableViewCell::layoutSubviews()
{
    const Rect b = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);

    const double indent = m_editingControl ? kEditingIndent : 0;
    // A swipe moves the control, content and accessory left together without narrowing the
    // content. A reveal of 80 in a 320-point row puts the content at -80 and the delete button at
    // 240.
    const double shift = -m_swipeReveal;
    if (m_editingControl) {
        const Size s = m_editingControl->intrinsicContentSize();
        // The control starts at 16 - 8 = 8 and is 22 wide, so it ends at 30, inside the 38-point
        // editing indent.
        m_editingControl->setFrame(Rect(kMargin - 8 + shift, (b.height() - s.height) / 2, s.width, s.height));
    }
    double contentRight = b.maxX();
    if (m_shownAccessory) {
        // Marks are placed from right to left, so a chevron takes the outer place and the detail
        // button goes 10 points to its left.
        double x = b.maxX() - kMargin;
        if (m_shownChevron) {
            const Size c = m_shownChevron->intrinsicContentSize();
            x -= c.width;
            m_shownChevron->setFrame(Rect(x + shift, (b.height() - c.height) / 2, c.width, c.height));
            x -= kAccessorySpacing;
        }
        // A size the accessory already has is respected; it is asked for a fitting one only when
        // its width or height is not positive.
        Size s = m_shownAccessory->frame().size;
        if (s.width <= 0 || s.height <= 0)
            s = m_shownAccessory->sizeThatFits({});
        x -= s.width;
        m_shownAccessory->setFrame(Rect(x + shift, (b.height() - s.height) / 2, s.width, s.height));
        // The margin is added back because the labels subtract it again. With a lone chevron in a
        // 320-point row, x is 296 and the content ends at 302, so text ends at 286, 10 points
        // before the mark.
        contentRight = x - kAccessorySpacing + kMargin;
    }
    m_contentView->setFrame(Rect(indent + shift, 0, std::max(0.0, contentRight - indent), b.height()));
    if (m_deleteButton)
        m_deleteButton->setFrame(Rect(b.maxX() - m_swipeReveal, 0, m_swipeReveal, b.height()));

    // The labels, in the content view.
    const Rect cb = m_contentView->bounds();
    double textX = kMargin;
    if (m_imageView && m_imageView->image()) {
        const Size is = m_imageView->image()->size();
        // Images shrink to the row height but never grow. A 60 by 88 image in a 44-point row
        // becomes 30 by 44, and the text starts at 16 + 30 + 16 = 62. The height test below avoids
        // dividing by zero.
        const double h = std::min(is.height, cb.height());
        const double w = is.height > 0 ? is.width * h / is.height : is.width;
        m_imageView->setFrame(Rect(kMargin, (cb.height() - h) / 2, w, h));
        textX = kMargin + w + kMargin;
    } else if (m_imageView) {
        m_imageView->setFrame({});
    }
    const double textRight = cb.maxX() - kMargin;
    switch (m_style) {
    case TableViewCellStyle::Default:
        m_textLabel->setFrame(Rect(textX, 0, std::max(0.0, textRight - textX), cb.height()));
        break;
    case TableViewCellStyle::Value1: {
        // The value takes its natural width first and the title gets what is left, less 8 points.
        // With text from 16 to 304 and a value 100 wide, the value starts at 204 and the title may
        // take 180.
        const double detailWidth = std::min(m_detailTextLabel->sizeThatFits({}).width, std::max(0.0, textRight - textX));
        const double detailX = textRight - detailWidth;
        m_detailTextLabel->setFrame(Rect(detailX, 0, detailWidth, cb.height()));
        const double textWidth = std::min(m_textLabel->sizeThatFits({}).width, std::max(0.0, detailX - kMargin / 2 - textX));
        m_textLabel->setFrame(Rect(textX, 0, textWidth, cb.height()));
        break;
    }
    case TableViewCellStyle::Value2: {
        // The title column is a quarter of the content width: at 320 points it is 80 wide, and the
        // detail starts at 16 + 80 + 6 = 102.
        const double titleWidth = std::round(cb.width() * 0.25);
        m_textLabel->setFrame(Rect(textX, 0, titleWidth, cb.height()));
        const double detailX = textX + titleWidth + 6;
        m_detailTextLabel->setFrame(Rect(detailX, 0, std::max(0.0, textRight - detailX), cb.height()));
        break;
    }
    case TableViewCellStyle::Subtitle: {
        const double width = std::max(0.0, textRight - textX);
        const double th = m_textLabel->sizeThatFits({ width, 0 }).height;
        const double dh = m_detailTextLabel->text().empty() ? 0 : m_detailTextLabel->sizeThatFits({ width, 0 }).height;
        // Centers both labels as one block. Heights of 20 and 14 in a 44-point row put the title
        // at 5 and the detail at 25; an empty detail counts as 0, so the title is centered alone.
        const double top = (cb.height() - th - dh) / 2;
        m_textLabel->setFrame(Rect(textX, top, width, th));
        m_detailTextLabel->setFrame(Rect(textX, top + th, width, dh));
        break;
    }
    }
    View::layoutSubviews();
}

// Places the line from the bounds at the time of the call. layoutSubviews does not move it, so a
// resized cell needs another call. At 320 by 44 with a left inset of 16, the line is 304 wide at y
// 43.5.
void TableViewCell::setSeparator(bool shown, const Color& color, double leftInset, double rightInset)
{
    const Rect b = bounds();
    // A hairline: one pixel at the screen's usual scale of 3 would vanish in
    // screenshots at scale 1, so the line is half a point.
    constexpr double kLine = 0.5;
    m_separator->setHidden(!shown);
    m_separator->setBackgroundColor(color);
    m_separator->setFrame(Rect(b.minX() + leftInset, b.maxY() - kLine, std::max(0.0, b.width() - leftInset - rightInset), kLine));
}

// Adds a word only for state that is set, so a resting row without a reuse identifier prints just
// what View reports.
std::string TableViewCell::debugDetails() const
{
    std::string out = View::debugDetails();
    if (!m_reuseIdentifier.empty())
        out += " reuse=" + m_reuseIdentifier;
    if (m_selected)
        out += " selected";
    if (m_editing)
        out += " editing";
    if (m_swipeReveal > 0)
        out += " swiped";
    return out;
}

} // namespace tov
