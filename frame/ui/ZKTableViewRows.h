#pragma once

// The table-view category that reloads one row or section without animation and
// finds the visible cell of a row. Rows are those of section 0 unless an index path is
// given. Main thread only.

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>

namespace ZKTableViewRows {

void reloadRowAtIndex(tov::TableView& tableView, int64_t row);
void reloadRowAtSection(tov::TableView& tableView, int64_t section);
void reloadRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath);
void reloadRowAtIndexPathWithRowAnimation(tov::TableView& tableView, const tov::IndexPath& indexPath,
    tov::TableViewRowAnimation animation);
// The visible cell of row i of section 0, or null.
std::shared_ptr<tov::TableViewCell> cellForRowAtIndex(tov::TableView& tableView, int64_t row);

}
