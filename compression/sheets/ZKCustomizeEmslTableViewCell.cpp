/*
 * Lays out a table row with one number field and decides whether the typed text is a plain number.
 * The text is checked by decoding its UTF-8 one code point at a time and looking each up in a
 * table of digit runs, so digits of other scripts pass while signs, spaces and decimal points do
 * not. Editing events from the field are passed on to the row's own delegate together with the row
 * itself. The digit check and the box colour are static, so they can be used without a row.
 */
#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"

#include "compression/sheets/ZKSheetRowLayout.h"
#include "frame/base/ZKColorConstructors.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// The first code point of every run of ten decimal digits (Unicode category Nd).
constexpr std::array<char32_t, 68> kDigitZeros = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0DE6,
    0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40,
    0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10, 0x104A0, 0x10D30, 0x11066, 0x110F0,
    0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50,
    0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0,
    0x1E4F0, 0x1E950, 0x1FBF0
};

bool isDecimalDigit(char32_t c)
{
    // Each entry stands for ten consecutive code points: 0x0665 matches the entry 0x0660, whose
    // run ends at 0x0669.
    for (char32_t zero : kDigitZeros) {
        if (c >= zero && c < zero + 10)
            return true;
    }
    return false;
}

// The next code point of UTF-8 text, or nothing for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& i)
{
    const auto lead = static_cast<uint8_t>(text[i]);
    // The high bits of the lead byte give the sequence length: 0xD9 shifted right by 5 is 0x6, so
    // two bytes. A continuation byte in lead position matches no pattern and gives 0, which is
    // rejected below along with text that stops mid-sequence.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
        : (lead >> 4) == 0xE                             ? 3
        : (lead >> 3) == 0x1E                            ? 4
                                                         : 0;
    if (length == 0 || i + length > text.size())
        return std::nullopt;
    // Strips the length bits from the lead byte. For the bytes 0xD9 0xA5 the mask is 0x1F, leaving
    // 0x19; the loop then appends the low six bits of 0xA5, 0x25, and the result is 0x665.
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<uint8_t>(text[i + k]);
        if ((byte & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte & 0x3F);
    }
    // The index moves only on success, so after a failure the caller has to stop, or it would read
    // the same bytes again.
    i += length;
    return c;
}

}

std::shared_ptr<ZKCustomizeEmslTableViewCell> ZKCustomizeEmslTableViewCell::create(tov::TableViewCellStyle style,
    const std::string& reuseIdentifier)
{
    auto cell = make<ZKCustomizeEmslTableViewCell>({ 0, 0, 320, 80 }, style, reuseIdentifier);
    // Done after construction because the field needs a shared pointer to the row, which the
    // constructor cannot supply yet.
    cell->m_textField->setDelegate(std::static_pointer_cast<ZKCustomizeEmslTableViewCell>(cell));
    return cell;
}

ZKCustomizeEmslTableViewCell::ZKCustomizeEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
    , m_titleLabel(ZKSheetRowLayout::makeTitleLabel())
    , m_imageView(tov::ImageView::create())
    , m_detailLabel(ZKSheetRowLayout::makeDetailLabel())
    , m_textFieldView(View::create())
    , m_textField(tov::TextField::create())
{
    m_textFieldView->layer()->setCornerRadius(6);
    // The row starts in the light colour whatever the current style is; traitCollectionDidChange()
    // is what switches it.
    m_textFieldView->setBackgroundColor(textFieldViewBackgroundColor(tov::UserInterfaceStyle::Light));
    m_textField->keyboardType = tov::KeyboardType::NumberPad;
    m_textField->setFont(tov::Font::systemFont(15));
    m_textFieldView->addSubview(m_textField);
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_textFieldView);
    contentView()->addSubview(m_detailLabel);
}

bool ZKCustomizeEmslTableViewCell::textFieldIsValid() const
{
    return isTypedNumber(m_textField->text());
}

bool ZKCustomizeEmslTableViewCell::isNum(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        // Malformed UTF-8 counts as not a number, which also ends the loop at the first bad
        // sequence.
        auto c = nextCodePoint(text, i);
        if (!c || !isDecimalDigit(*c))
            return false;
    }
    return true;
}

tov::Color ZKCustomizeEmslTableViewCell::textFieldViewBackgroundColor(tov::UserInterfaceStyle style)
{
    return style == tov::UserInterfaceStyle::Dark ? tov::Color::darkGray() : ZKColorConstructors::colorWithHexRGB("#F5F6FA");
}

void ZKCustomizeEmslTableViewCell::traitCollectionDidChange(const tov::TraitCollection& previous,
    const tov::TraitCollection& current)
{
    // Trait changes that leave the style alone do not touch the colour.
    if (previous.style != current.style)
        m_textFieldView->setBackgroundColor(textFieldViewBackgroundColor(current.style));
}

void ZKCustomizeEmslTableViewCell::textFieldDidBeginEditing(tov::TextField& field)
{
    if (auto delegate = m_delegate.lock())
        delegate->customizeTableViewCellTextFieldDidBeginEditing(*this, field);
}

void ZKCustomizeEmslTableViewCell::textFieldDidEndEditing(tov::TextField& field)
{
    if (auto delegate = m_delegate.lock())
        delegate->customizeTableViewCellTextFieldDidEndEditing(*this, field);
}

void ZKCustomizeEmslTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    const double left = ZKSheetRowLayout::kTextLeft;
    const double unitWidth = 44;
    m_imageView->setFrame(ZKSheetRowLayout::markFrame(22));
    m_titleLabel->setFrame({ left, 10, std::max(0.0, b.width() - left - ZKSheetRowLayout::kSideMargin), 24 });
    // The box takes what is left after the unit and the gap of 8 before it, so the unit ends at
    // the side margin. In a row too narrow for that the width stops at 0 and does not turn
    // negative.
    const double boxWidth = std::max(0.0, b.width() - left - ZKSheetRowLayout::kSideMargin - unitWidth - 8);
    m_textFieldView->setFrame({ left, 40, boxWidth, 30 });
    // The field is a child of the box, so its frame is in the box's coordinates: a box 200 wide
    // gives a field of 184 with 8 free on each side.
    m_textField->setFrame({ 8, 0, std::max(0.0, boxWidth - 16), 30 });
    m_detailLabel->setFrame({ left + boxWidth + 8, 40, unitWidth, 30 });
}
