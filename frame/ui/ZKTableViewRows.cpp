/*
 * Narrows a table reload to one row or one section. The row functions pass down to the one that
 * takes an animation, each filling in a default on the way: first section 0, then no animation.
 */
#include "frame/ui/ZKTableViewRows.h"

#include "platform/ui/TableViewCell.h"

namespace ZKTableViewRows {

void reloadRowAtIndex(tov::TableView& tableView, int64_t row)
{
    // forRow takes the row first and the section second.
    reloadRowAtIndexPath(tableView, tov::IndexPath::forRow(row, 0));
}

void reloadRowAtSection(tov::TableView& tableView, int64_t section)
{
    // The number is a section's index, so the whole section reloads.
    tableView.reloadSections({ section }, tov::TableViewRowAnimation::None);
}

void reloadRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath)
{
    reloadRowAtIndexPathWithRowAnimation(tableView, indexPath, tov::TableViewRowAnimation::None);
}

void reloadRowAtIndexPathWithRowAnimation(tov::TableView& tableView, const tov::IndexPath& indexPath,
    tov::TableViewRowAnimation animation)
{
    tableView.reloadRowsAtIndexPaths({ indexPath }, animation);
}

std::shared_ptr<tov::TableViewCell> cellForRowAtIndex(tov::TableView& tableView, int64_t row)
{
    return tableView.cellForRowAtIndexPath(tov::IndexPath::forRow(row, 0));
}

}
