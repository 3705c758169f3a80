/*
 * Fills in the Customize row for sheets that take one typed number. The text lives in
 * m_customValue: it comes from the parameter, is shown when the row is built and is replaced when
 * typing ends. On OK the base class asks for the text on screen, or else the stored one, and
 * passes it to validationMessage.
 */
#include "compression/sheets/ZKOSCustomNumberActionEmslSheet.h"

#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"
#include "compression/sheets/ZKSheetRows.h"

// A null parameter and an empty customOption both count as nothing typed, so the placeholder
// shows. The reload makes the table if there is none yet, which runs registerRows; do not call
// this from a constructor.
void ZKOSCustomNumberActionEmslSheet::takeCustomValue(const ZKCompressVideoEmslParameter* parameter)
{
    m_customValue = parameter && !parameter->customOption.empty() ? std::optional<std::string>(parameter->customOption)
                                                                  : std::nullopt;
    collectionView()->reloadData();
}

void ZKOSCustomNumberActionEmslSheet::registerCustomizeRow(tov::TableView& table)
{
    table.registerCellClass<ZKCustomizeEmslTableViewCell>(ZKSheetRows::kCustomizeCellId);
}

std::shared_ptr<tov::TableViewCell> ZKOSCustomNumberActionEmslSheet::customizeCell(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    // The cast is unchecked and holds because registerCustomizeRow ties this identifier to this
    // class.
    auto cell = std::static_pointer_cast<ZKCustomizeEmslTableViewCell>(
        table.dequeueReusableCellWithIdentifierForIndexPath(ZKSheetRows::kCustomizeCellId, indexPath));
    cell->setDelegate(std::static_pointer_cast<ZKOSCustomNumberActionEmslSheet>(shared_from_this()));
    cell->mTitleLabel()->setText(appText("Customize"));
    cell->mDetailLabel()->setText(unit());
    cell->textField()->setPlaceholder(placeholder(minimumValue(), maximumValue()));
    cell->textField()->setText(m_customValue.value_or(""));
    cell->mImageView()->setImage(markImageForRow(indexPath.row));
    return cell;
}

std::optional<std::vector<std::string>> ZKOSCustomNumberActionEmslSheet::typedTextsOnScreen()
{
    const auto row = customizeRow();
    if (!row)
        return std::nullopt;
    auto cell = std::dynamic_pointer_cast<ZKCustomizeEmslTableViewCell>(collectionView()->cellForRowAtIndexPath({ 0, *row }));
    // No cell means the row is scrolled away; the OK step then uses storedTypedTexts().
    if (!cell)
        return std::nullopt;
    return std::vector<std::string> { cell->textField()->text() };
}

std::optional<std::string> ZKOSCustomNumberActionEmslSheet::validationMessage(const std::vector<std::string>& texts) const
{
    // Both sources of texts give exactly one entry, so at(0) holds. With bounds 1 and 60, "75"
    // gives "Valid range: 1~60" in English.
    return checkTypedNumber(texts.at(0), minimumValue(), maximumValue(), appText("Valid range"));
}

void ZKOSCustomNumberActionEmslSheet::setCustomizeCellMark(tov::TableViewCell& cell, std::shared_ptr<tov::Image> mark)
{
    if (auto* row = dynamic_cast<ZKCustomizeEmslTableViewCell*>(&cell))
        row->mImageView()->setImage(std::move(mark));
}

void ZKOSCustomNumberActionEmslSheet::applyStyleToCustomizeCell(tov::TableViewCell& cell,
    const tov::TraitCollection& previous, const tov::TraitCollection& current)
{
    if (auto* row = dynamic_cast<ZKCustomizeEmslTableViewCell*>(&cell))
        row->traitCollectionDidChange(previous, current);
}

void ZKOSCustomNumberActionEmslSheet::customizeTableViewCellTextFieldDidBeginEditing(ZKCustomizeEmslTableViewCell&,
    tov::TextField&)
{
    customizeEditingDidBegin();
}

void ZKOSCustomNumberActionEmslSheet::customizeTableViewCellTextFieldDidEndEditing(ZKCustomizeEmslTableViewCell&,
    tov::TextField& field)
{
    // Stored before the base class scrolls the table, since a row rebuilt by that scroll takes its
    // text from m_customValue.
    m_customValue = field.text().empty() ? std::nullopt : std::optional<std::string>(field.text());
    customizeEditingDidEnd();
}
