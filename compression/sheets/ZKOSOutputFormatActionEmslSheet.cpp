/*
 * Shows a format parameter's options as basic rows and, on OK, copies the marked one back into
 * that same shared object. Row count, height and cells all read supportOptions, so a row number is
 * also an index into that list. Until setFormatParameter supplies a parameter, the table has no
 * rows and zero height.
 */
#include "compression/sheets/ZKOSOutputFormatActionEmslSheet.h"

#include "compression/sheets/ZKSheetRows.h"

std::shared_ptr<ZKOSOutputFormatActionEmslSheet> ZKOSOutputFormatActionEmslSheet::create()
{
    return std::shared_ptr<ZKOSOutputFormatActionEmslSheet>(new ZKOSOutputFormatActionEmslSheet());
}

void ZKOSOutputFormatActionEmslSheet::setFormatParameter(std::shared_ptr<ZKCompressVideoOutputFormatParameter> parameter)
{
    m_formatParameter = std::move(parameter);
    collectionView()->reloadData();
}

double ZKOSOutputFormatActionEmslSheet::collectionViewHeight() const
{
    return m_formatParameter ? cellHeight * double(m_formatParameter->supportOptions.size()) : 0;
}

void ZKOSOutputFormatActionEmslSheet::registerRows(tov::TableView& table)
{
    ZKSheetRows::registerBasicRow(table);
}

int64_t ZKOSOutputFormatActionEmslSheet::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    return m_formatParameter ? int64_t(m_formatParameter->supportOptions.size()) : 0;
}

std::shared_ptr<tov::TableViewCell> ZKOSOutputFormatActionEmslSheet::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    // No null check is needed for the table's calls, because the row count is 0 without a
    // parameter.
    const auto& options = m_formatParameter->supportOptions;
    return ZKSheetRows::basicRow(table, indexPath, options[size_t(indexPath.row)], "", markImageForRow(indexPath.row));
}

void ZKOSOutputFormatActionEmslSheet::headerDoneButtonPressed()
{
    removeActionSheet();
    const int64_t index = selectedIndex();
    // The signed index is tested before the cast, since a negative one would become a huge size_t.
    // If it is out of range, selectedOption keeps its value and -1 is still reported.
    if (m_formatParameter && index >= 0 && index < int64_t(m_formatParameter->supportOptions.size()))
        m_formatParameter->selectedOption = m_formatParameter->supportOptions[size_t(index)];
    reportDone(-1);
}
