/*
 * Picks a row's edit-mode control by tests in a fixed order: a row that cannot be edited shows
 * nothing, and selection circles rule out the delete control.
 */
#include "platform/ui/TableViewEditingControl.h"

namespace tov {

std::optional<TableViewCellAccessoryGlyph> TableViewEditingControl::glyph(bool canEdit, TableViewCellEditingStyle style, bool indents,
    bool selectionCircles)
{
    if (!canEdit)
        return std::nullopt;
    if (selectionCircles)
        return style == TableViewCellEditingStyle::None ? std::nullopt : std::optional(TableViewCellAccessoryGlyph::SelectionCircle);
    if (style == TableViewCellEditingStyle::Delete && indents)
        return TableViewCellAccessoryGlyph::DeleteControl;
    return std::nullopt;
}

} // namespace tov
