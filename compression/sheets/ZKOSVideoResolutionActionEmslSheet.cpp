/*
 * Adds a two-field Customize row and an aspect-ratio button to the shared typed-value sheet. Width
 * and height travel as a pair of texts, width first: they are split out of the parameter's
 * customOption, shown in the row, kept when editing of a field ends, then checked and joined again
 * with '*'. The base class drives these steps through the overrides here, so the order of the pair
 * must be the same in each of them.
 */
#include "compression/sheets/ZKOSVideoResolutionActionEmslSheet.h"

#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"
#include "compression/sheets/ZKCustomizeResolutionEmslTableViewCell.h"
#include "compression/sheets/ZKSheetRows.h"
#include "settings/shared/ZKOSEncodingTypeInfoEmslViewController.h"

namespace {

// The button's height under the table, and its inset from the sides.
constexpr double kButtonHeight = 40;
constexpr double kButtonInset = 16;

std::optional<std::string> nonEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}

std::shared_ptr<ZKOSVideoResolutionActionEmslSheet> ZKOSVideoResolutionActionEmslSheet::create()
{
    return std::shared_ptr<ZKOSVideoResolutionActionEmslSheet>(new ZKOSVideoResolutionActionEmslSheet());
}

void ZKOSVideoResolutionActionEmslSheet::setResolutionParameter(
    std::shared_ptr<ZKCompressVideoResolutionEmslParameter> parameter)
{
    m_resolutionParameter = std::move(parameter);
    // Splits the text at each '*'. For "1920*1080" the star is at 4, so the first piece is "1920",
    // start becomes 5, and the rest, "1080", is added after the loop.
    if (m_resolutionParameter && !m_resolutionParameter->customOption.empty()) {
        std::vector<std::string> pieces;
        const std::string& custom = m_resolutionParameter->customOption;
        size_t start = 0;
        for (size_t star = custom.find('*'); star != std::string::npos; star = custom.find('*', start)) {
            pieces.push_back(custom.substr(start, star - start));
            start = star + 1;
        }
        pieces.push_back(custom.substr(start));
        // Text without a '*' yields one piece and is not taken. With more than two pieces, the
        // first and last are used.
        if (pieces.size() >= 2) {
            m_customWidthVal = pieces.front();
            m_customHeightVal = pieces.back();
        }
    }
    collectionView()->reloadData();
}

const std::shared_ptr<tov::Button>& ZKOSVideoResolutionActionEmslSheet::adjustAspectRatioButton()
{
    // The button is built on the first call and kept, so its action is added only once.
    if (!m_adjustAspectRatioButton) {
        m_adjustAspectRatioButton = tov::Button::buttonWithType(tov::ButtonType::System);
        m_adjustAspectRatioButton->setTitle(appText("Adjust Video Aspect Ratio"), tov::ControlStateNormal);
        m_adjustAspectRatioButton->titleLabel()->setFont(tov::Font::systemFont(15));
        // The sheet owns the button and the button owns this action, so a strong capture would
        // keep both alive forever. shared_from_this() needs the sheet to be owned by a shared_ptr
        // already, which create() ensures; it must not be called from the constructor.
        std::weak_ptr<ZKOSVideoResolutionActionEmslSheet> weak
            = std::static_pointer_cast<ZKOSVideoResolutionActionEmslSheet>(shared_from_this());
        m_adjustAspectRatioButton->addAction(
            [weak](tov::Control&) {
                if (auto sheet = weak.lock())
                    sheet->onAdjustAspectRatioButtonTouched();
            },
            tov::ControlEventTouchUpInside);
    }
    return m_adjustAspectRatioButton;
}

void ZKOSVideoResolutionActionEmslSheet::onAdjustAspectRatioButtonTouched()
{
    auto moreSettings = ZKOSEncodingTypeInfoEmslViewController::create();
    moreSettings->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
    presentViewController(moreSettings, true);
}

void ZKOSVideoResolutionActionEmslSheet::setupCollectionWrapperView()
{
    // The table and the button go into separate places on the panel, so the button is not a table
    // row and does not affect row numbers.
    sheetPanel()->setListView(collectionView());
    sheetPanel()->setAccessoryView(adjustAspectRatioButton(), kButtonHeight, kButtonInset);
}

double ZKOSVideoResolutionActionEmslSheet::customizeRowHeight() const
{
    return ZKCustomizeResolutionEmslTableViewCell::cellHeight();
}

void ZKOSVideoResolutionActionEmslSheet::registerCustomizeRow(tov::TableView& table)
{
    table.registerCellClass<ZKCustomizeResolutionEmslTableViewCell>(ZKSheetRows::kCustomizeCellId);
}

std::shared_ptr<tov::TableViewCell> ZKOSVideoResolutionActionEmslSheet::customizeCell(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    // The static cast relies on registerCustomizeRow having registered this same cell class under
    // the same identifier; change both together.
    auto cell = std::static_pointer_cast<ZKCustomizeResolutionEmslTableViewCell>(
        table.dequeueReusableCellWithIdentifierForIndexPath(ZKSheetRows::kCustomizeCellId, indexPath));
    cell->setDelegate(std::static_pointer_cast<ZKOSVideoResolutionActionEmslSheet>(shared_from_this()));
    const auto& p = *m_resolutionParameter;
    // The placeholders use the same bounds that validationMessage checks, so the hint and the
    // check agree.
    cell->widthTextField()->setPlaceholder(placeholder(p.minWidthValidateValue, p.maxWidthValidateValue));
    cell->heightTextField()->setPlaceholder(placeholder(p.minHeightValidateValue, p.maxHeightValidateValue));
    // A dequeued cell may carry old contents, so both fields are refilled from the kept texts; a
    // missing one shows as empty.
    cell->widthTextField()->setText(m_customWidthVal.value_or(""));
    cell->heightTextField()->setText(m_customHeightVal.value_or(""));
    cell->mImageView()->setImage(markImageForRow(indexPath.row));
    return cell;
}

std::optional<std::vector<std::string>> ZKOSVideoResolutionActionEmslSheet::typedTextsOnScreen()
{
    const auto row = customizeRow();
    if (!row)
        return std::nullopt;
    // The table returns no cell when the row is scrolled out of view. Returning nothing then,
    // rather than empty texts, is what lets the kept texts be used instead.
    auto cell = std::dynamic_pointer_cast<ZKCustomizeResolutionEmslTableViewCell>(
        collectionView()->cellForRowAtIndexPath({ 0, *row }));
    if (!cell)
        return std::nullopt;
    // This includes text still being edited, which the kept values do not have until editing ends.
    return std::vector<std::string> { cell->widthTextField()->text(), cell->heightTextField()->text() };
}

std::vector<std::string> ZKOSVideoResolutionActionEmslSheet::storedTypedTexts() const
{
    // Same order as typedTextsOnScreen, so the check and the join work on either source.
    return { m_customWidthVal.value_or(""), m_customHeightVal.value_or("") };
}

std::optional<std::string> ZKOSVideoResolutionActionEmslSheet::validationMessage(const std::vector<std::string>& texts) const
{
    const std::string& width = texts.at(0);
    const std::string& height = texts.at(1);
    // Both texts are tested for digits before either range. Width "99999" with height "abc"
    // therefore gives the invalid-input message, not the width's range message.
    if (!ZKCustomizeEmslTableViewCell::isTypedNumber(width) || !ZKCustomizeEmslTableViewCell::isTypedNumber(height))
        return invalidInputMessage();
    const auto& p = *m_resolutionParameter;
    // Width is checked first, so when both are out of range only the width's message is returned.
    if (auto message = checkTypedNumber(width, p.minWidthValidateValue, p.maxWidthValidateValue, appText("Width")))
        return message;
    return checkTypedNumber(height, p.minHeightValidateValue, p.maxHeightValidateValue, appText("Height"));
}

std::string ZKOSVideoResolutionActionEmslSheet::typedValue(const std::vector<std::string>& texts) const
{
    // Uses the separator that setResolutionParameter splits on: "1280" and "720" become
    // "1280*720", which reads back as the same pair.
    return texts.at(0) + "*" + texts.at(1);
}

void ZKOSVideoResolutionActionEmslSheet::setCustomizeCellMark(tov::TableViewCell& cell, std::shared_ptr<tov::Image> mark)
{
    // The cell arrives as the base type, so the cast is checked and a cell of another class is
    // left alone.
    if (auto* row = dynamic_cast<ZKCustomizeResolutionEmslTableViewCell*>(&cell))
        row->mImageView()->setImage(std::move(mark));
}

void ZKOSVideoResolutionActionEmslSheet::applyStyleToCustomizeCell(tov::TableViewCell& cell,
    const tov::TraitCollection& previous, const tov::TraitCollection& current)
{
    if (auto* row = dynamic_cast<ZKCustomizeResolutionEmslTableViewCell*>(&cell))
        row->traitCollectionDidChange(previous, current);
}

void ZKOSVideoResolutionActionEmslSheet::customizeResolutionTableViewCellTextFieldDidBeginEditing(
    ZKCustomizeResolutionEmslTableViewCell&, tov::TextField&)
{
    customizeEditingDidBegin();
}

void ZKOSVideoResolutionActionEmslSheet::customizeResolutionTableViewCellWidthTextFieldDidEndEditing(
    ZKCustomizeResolutionEmslTableViewCell&, tov::TextField& field)
{
    // Only the width is stored here, so the kept height is untouched. It is stored before the
    // shared step, so that anything run from there already sees the new text. An emptied field is
    // kept as no value.
    m_customWidthVal = nonEmpty(field.text());
    customizeEditingDidEnd();
}

void ZKOSVideoResolutionActionEmslSheet::customizeResolutionTableViewCellHeightTextFieldDidEndEditing(
    ZKCustomizeResolutionEmslTableViewCell&, tov::TextField& field)
{
    // The counterpart for the height, with the same order of store first, shared step second.
    m_customHeightVal = nonEmpty(field.text());
    customizeEditingDidEnd();
}
