#pragma once

// Which control edit mode puts in a row: selection circles when the table picks
// several rows while editing (except on a row whose editing style is None, which
// draws its own mark), otherwise the delete control for a deletable row that indents;
// nothing for a row that cannot be edited. Plain rule; any thread.

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessoryView.h"

#include <optional>

namespace tov {

class TableViewEditingControl {
public:
    static std::optional<TableViewCellAccessoryGlyph> glyph(bool canEdit, TableViewCellEditingStyle style, bool indents,
        bool selectionCircles);
};

} // namespace tov
