/*
 * Shows a fixed list of codec names as basic rows with the marked row's image. Count, height and
 * cells all come from the same constant list, so they agree without a reload and no parameter has
 * to be set first. OK handling is left to the base class.
 */
#include "compression/sheets/ZKOSVideoCodecSheetViewController.h"

#include "compression/sheets/ZKSheetRows.h"

std::shared_ptr<ZKOSVideoCodecSheetViewController> ZKOSVideoCodecSheetViewController::create()
{
    return std::shared_ptr<ZKOSVideoCodecSheetViewController>(new ZKOSVideoCodecSheetViewController());
}

double ZKOSVideoCodecSheetViewController::collectionViewHeight() const
{
    return cellHeight * double(m_supportOptions.size());
}

void ZKOSVideoCodecSheetViewController::registerRows(tov::TableView& table)
{
    ZKSheetRows::registerBasicRow(table);
}

int64_t ZKOSVideoCodecSheetViewController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    return int64_t(m_supportOptions.size());
}

std::shared_ptr<tov::TableViewCell> ZKOSVideoCodecSheetViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    return ZKSheetRows::basicRow(table, indexPath, m_supportOptions[size_t(indexPath.row)], "", markImageForRow(indexPath.row));
}
