/*
 * Registers and fills the plain option row, with both steps using the same reuse identifier.
 */
#include "compression/sheets/ZKSheetRows.h"

#include "compression/sheets/ZKBasicEmslTableViewCell.h"

namespace ZKSheetRows {

void registerBasicRow(tov::TableView& table)
{
    table.registerCellClass<ZKBasicEmslTableViewCell>(kBasicCellId);
}

std::shared_ptr<tov::TableViewCell> basicRow(tov::TableView& table, const tov::IndexPath& indexPath,
    const std::string& title, const std::string& detail, std::shared_ptr<tov::Image> mark)
{
    // The cast is unchecked: it holds only because registerBasicRow ties this identifier to this
    // class, so a table has to be registered first.
    auto cell = std::static_pointer_cast<ZKBasicEmslTableViewCell>(
        table.dequeueReusableCellWithIdentifierForIndexPath(kBasicCellId, indexPath));
    cell->mTitleLabel()->setText(title);
    cell->mDetailLabel()->setText(detail);
    cell->mImageView()->setImage(std::move(mark));
    return cell;
}

}
