// TableView's selection: the table's touches and selectors handed to its row
// selection. Members of TableView kept in a file of their own; the class is
// declared in TableView.h.

#include "platform/ui/TableView.h"

#include "platform/ui/Event.h"

namespace tov {

bool TableView::multipleSelection() const { return m_editing ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection; }

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position)
{
    // Carries out a pending reload first, so that the path is judged, and scrolled to, against the
    // current rows.
    if (m_needsReload)
        tile();
    if (m_rowSelection.select(indexPath, multipleSelection(), animated) && position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) { m_rowSelection.deselect(indexPath, animated); }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selection.selected.empty())
        return std::nullopt;
    // The set is ordered by path, so with several rows selected this is the first in that order,
    // not the latest one tapped.
    return *m_selection.selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return { m_selection.selected.begin(), m_selection.selected.end() };
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // While editing, either permission is enough, and the ordinary allowsSelection plays no part.
    const bool selectable = m_editing ? (allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing) : allowsSelection;
    // Tested before selectable, so an open row closes even in a table that allows no selection.
    if (m_swipeToDelete.openRow()) {
        // A touch anywhere else closes an open row and selects nothing.
        m_swipeToDelete.close(true);
        m_selection.forgetTouch();
        return;
    }
    // The first count is of fingers that just landed, the last of those down in the whole event; a
    // second finger landing later therefore starts no selection.
    if (touches.size() != 1 || !selectable || event.allTouches().size() > 1)
        return;
    const auto& touch = touches.front();
    auto path = indexPathForRowAtPoint(touch->locationInView(this));
    if (!path)
        return;
    // A refused highlight ends the matter here: the touch is not handed to the tracker, so lifting
    // it does not select the row.
    auto delegate = tableDelegate();
    if (delegate && !delegate->tableViewShouldHighlightRowAtIndexPath(*this, *path))
        return;
    m_selection.beginTouch(touch, *path);
}

void TableView::touchesMoved(const TouchSet& touches, const Event&) { m_selection.touchesMoved(touches); }

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (auto path = m_selection.touchesEnded(touches)) {
        // The delegate may drop the last outside reference to the table during the tap; this one
        // keeps the table and its m_rowSelection alive until the call returns.
        std::shared_ptr<View> keep = shared_from_this();
        m_rowSelection.tap(*path, multipleSelection());
    }
}

void TableView::touchesCancelled(const TouchSet&, const Event&) { m_selection.touchesCancelled(); }

} // namespace tov
