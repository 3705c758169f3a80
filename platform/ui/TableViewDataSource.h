#pragma once

// What a table view asks its data source: the sections, the rows of each, a cell
// for each row shown (usually dequeued from the table's reuse queue), section titles
// and which rows may be edited. Optional methods have defaults; a data source that
// also commits edits (deleting a swiped row) derives from TableViewEditingDataSource.
// Called on the main thread, during layout and reloads; the table holds its data
// source weakly. A data source may reload or change the table only outside these
// calls (typically from a delegate's selection call or its own model's change).

#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int64_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int64_t tableViewNumberOfRowsInSection(TableView&, int64_t section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;
    // Shown as plain headers and footers when the delegate gives no view.
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int64_t) { return std::nullopt; }
    // Rows that cannot be edited get no edit-mode control and no swipe.
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
};

} // namespace tov
