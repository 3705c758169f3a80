#pragma once

// The part of a table data source that commits edits. Only a data source that
// implements this interface (as well as TableViewDataSource) gets swipe-to-delete
// and working delete controls in edit mode: the table calls commit with the row's
// editing style, and the data source removes the row from its model and from the
// table (deleteRowsAtIndexPaths). Called on the main thread, outside layout, so
// the table may be changed inside the call.

#include "platform/ui/IndexPath.h"

namespace tov {

class TableView;
enum class TableViewCellEditingStyle;

class TableViewEditingDataSource {
public:
    virtual ~TableViewEditingDataSource() = default;
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
        const IndexPath& indexPath)
        = 0;
};

} // namespace tov
