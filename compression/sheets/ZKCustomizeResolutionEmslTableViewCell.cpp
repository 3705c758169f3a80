/*
 * Builds and lays out a table row with two number fields, and routes their events to one delegate.
 * The row is the delegate of both fields; a start of editing goes out through one shared callback,
 * while an end is sorted by field into a width or a height callback. The return key is handled
 * apart from this, by an action set on the width field alone. Number checking and box colours come
 * from ZKCustomizeEmslTableViewCell, so both kinds of row accept the same text and look alike.
 */
#include "compression/sheets/ZKCustomizeResolutionEmslTableViewCell.h"

#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"
#include "compression/sheets/ZKSheetRowLayout.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"

namespace {

std::string appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::shared_ptr<tov::TextField> makeField(int tag)
{
    auto field = tov::TextField::create();
    // The tag tells the fields apart in handlerTextFieldEditingDidEndOnExit(), which acts on tag
    // 0; the width field must keep that value.
    field->tag = tag;
    field->keyboardType = tov::KeyboardType::NumberPad;
    field->setFont(tov::Font::systemFont(15));
    return field;
}

std::shared_ptr<tov::View> makeBox(const std::shared_ptr<tov::TextField>& field)
{
    auto box = tov::View::create();
    box->layer()->setCornerRadius(6);
    box->setBackgroundColor(ZKCustomizeEmslTableViewCell::textFieldViewBackgroundColor(tov::UserInterfaceStyle::Light));
    box->addSubview(field);
    return box;
}

}

std::shared_ptr<ZKCustomizeResolutionEmslTableViewCell> ZKCustomizeResolutionEmslTableViewCell::create(
    tov::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<ZKCustomizeResolutionEmslTableViewCell>({ 0, 0, 320, cellHeight() }, style, reuseIdentifier);
    // One pointer serves both fields, so the row has to tell them apart when their events arrive.
    std::shared_ptr<tov::TextFieldDelegate> asDelegate = cell;
    cell->m_widthTextField->setDelegate(asDelegate);
    cell->m_heightTextField->setDelegate(asDelegate);
    // The row owns the field and the field holds this action, so a strong capture would form a
    // cycle and the row would never be freed.
    std::weak_ptr<ZKCustomizeResolutionEmslTableViewCell> weak = cell;
    cell->m_widthTextField->addAction(
        [weak](tov::Control& sender) {
            if (auto self = weak.lock())
                self->handlerTextFieldEditingDidEndOnExit(static_cast<tov::TextField&>(sender));
        },
        tov::ControlEventEditingDidEndOnExit);
    return cell;
}

ZKCustomizeResolutionEmslTableViewCell::ZKCustomizeResolutionEmslTableViewCell(tov::TableViewCellStyle style,
    std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_titleLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_imageView(tov::ImageView::create())
    , m_widthLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_heightLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_widthTextField(makeField(0))
    , m_heightTextField(makeField(1))
    , m_widthPixelLabel(ZKSheetRowLayout::makeDetailLabel())
    , m_heightPixelLabel(ZKSheetRowLayout::makeDetailLabel())
    , m_detailLabel(ZKSheetRowLayout::makeDetailLabel())
{
    // The boxes are made in the body, not in the initializer list: m_widthView and m_heightView
    // are declared before the text fields, so there they would be initialized before the fields
    // they wrap.
    m_widthView = makeBox(m_widthTextField);
    m_heightView = makeBox(m_heightTextField);
    m_titleLabel->setText(appText("Customize"));
    m_widthLabel->setText(appText("Width"));
    m_heightLabel->setText(appText("Height"));
    m_widthPixelLabel->setText(appText("Pixel"));
    m_heightPixelLabel->setText(appText("Pixel"));
    m_detailLabel->setText(appText("Must be an even number (multiple of 2)"));
    m_detailLabel->setFont(tov::Font::systemFont(12));
    // All nine views go straight into the content view; the two text fields are already inside
    // their boxes and are not listed.
    for (const auto& view : std::initializer_list<std::shared_ptr<tov::View>> { m_imageView, m_titleLabel, m_widthLabel,
             m_widthView, m_widthPixelLabel, m_heightLabel, m_heightView, m_heightPixelLabel, m_detailLabel })
        contentView()->addSubview(view);
    // The frames below use fixed heights and reach down to 92, so a row made shorter than that
    // cuts its lower parts off and does not draw over the next row.
    setClipsToBounds(true);
}

bool ZKCustomizeResolutionEmslTableViewCell::textFieldIsValid() const
{
    // One field alone is not enough: a width of 1920 with an empty height is invalid.
    return ZKCustomizeEmslTableViewCell::isTypedNumber(m_widthTextField->text())
        && ZKCustomizeEmslTableViewCell::isTypedNumber(m_heightTextField->text());
}

void ZKCustomizeResolutionEmslTableViewCell::handlerTextFieldEditingDidEndOnExit(tov::TextField& sender)
{
    if (sender.tag == 0)
        m_heightTextField->becomeFirstResponder();
}

void ZKCustomizeResolutionEmslTableViewCell::traitCollectionDidChange(const tov::TraitCollection& previous,
    const tov::TraitCollection& current)
{
    if (previous.style == current.style)
        return;
    const tov::Color color = ZKCustomizeEmslTableViewCell::textFieldViewBackgroundColor(current.style);
    m_widthView->setBackgroundColor(color);
    m_heightView->setBackgroundColor(color);
}

void ZKCustomizeResolutionEmslTableViewCell::textFieldDidBeginEditing(tov::TextField& field)
{
    if (auto delegate = m_delegate.lock())
        delegate->customizeResolutionTableViewCellTextFieldDidBeginEditing(*this, field);
}

void ZKCustomizeResolutionEmslTableViewCell::textFieldDidEndEditing(tov::TextField& field)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // Compared by address, not by tag, so an event from any field other than these two is dropped.
    if (&field == m_widthTextField.get())
        delegate->customizeResolutionTableViewCellWidthTextFieldDidEndEditing(*this, field);
    else if (&field == m_heightTextField.get())
        delegate->customizeResolutionTableViewCellHeightTextFieldDidEndEditing(*this, field);
}

void ZKCustomizeResolutionEmslTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    const double left = ZKSheetRowLayout::kTextLeft;
    m_imageView->setFrame(ZKSheetRowLayout::markFrame(19));
    m_titleLabel->setFrame({ left, 8, std::max(0.0, b.width() - left - ZKSheetRowLayout::kSideMargin), 22 });
    // Two equal halves, each: label, box, unit.
    const double labelWidth = 48;
    const double unitWidth = 34;
    const double gap = 4;
    // The 12 is the space between the halves. It is taken off before dividing, so the second half
    // ends at the side margin.
    const double half = std::max(0.0, (b.width() - left - ZKSheetRowLayout::kSideMargin - 12) / 2);
    // What remains of a half after label, unit and two gaps: a half of 150 leaves 150 - 48 - 34 -
    // 8 = 60 for the box, and the field inside it gets 48.
    const double boxWidth = std::max(0.0, half - labelWidth - unitWidth - 2 * gap);
    const double y = 36;
    const double h = 32;
    // Places one half from its left edge x. The field's frame is relative to its box, so it does
    // not include x or y; the other three frames are in the content view's coordinates.
    auto place = [&](double x, tov::Label& label, tov::View& box, tov::TextField& field, tov::Label& unit) {
        label.setFrame({ x, y, labelWidth, h });
        box.setFrame({ x + labelWidth + gap, y, boxWidth, h });
        field.setFrame({ 6, 0, std::max(0.0, boxWidth - 12), h });
        unit.setFrame({ x + labelWidth + gap + boxWidth + gap, y, unitWidth, h });
    };
    place(left, *m_widthLabel, *m_widthView, *m_widthTextField, *m_widthPixelLabel);
    // Starts one half and the space of 12 further right, so with a half of 150 it begins 162 after
    // the first.
    place(left + half + 12, *m_heightLabel, *m_heightView, *m_heightTextField, *m_heightPixelLabel);
    m_detailLabel->setFrame({ left, 72, std::max(0.0, b.width() - left - ZKSheetRowLayout::kSideMargin), 20 });
}
