// TableView's selection: selecting rows in code and by touch (one row, or several,
// also in edit mode), with the delegate's will-select and will-deselect redirections.
// Members of TableView kept in a file of their own; the class is declared in
// TableView.h.

#include "platform/ui/TableView.h"

#include "platform/ui/Event.h"

#include <set>

namespace tov {

// Selection.

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position)
{
    if (m_needsReload)
        tile();
    const bool multiple = m_editing ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (!indexPath || !multiple) {
        for (const IndexPath& p : std::set<IndexPath>(m_selection.selected)) {
            if (indexPath && p == *indexPath)
                continue;
            m_selection.selected.erase(p);
            if (auto it = m_visibleCells.find(p); it != m_visibleCells.end())
                it->second->setSelected(false, animated);
        }
    }
    if (!indexPath || !m_layout.isValid(*indexPath))
        return;
    m_selection.selected.insert(*indexPath);
    if (auto it = m_visibleCells.find(*indexPath); it != m_visibleCells.end())
        it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    m_selection.selected.erase(indexPath);
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selection.selected.empty())
        return std::nullopt;
    return *m_selection.selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return { m_selection.selected.begin(), m_selection.selected.end() };
}

void TableView::selectFromTouch(const IndexPath& path)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto delegate = tableDelegate();
    const bool multiple = m_editing ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (multiple && m_selection.selected.count(path)) {
        std::optional<IndexPath> target = delegate ? delegate->tableViewWillDeselectRowAtIndexPath(*this, path) : path;
        if (!target)
            return;
        deselectRowAtIndexPath(*target, false);
        if (delegate)
            delegate->tableViewDidDeselectRowAtIndexPath(*this, *target);
        return;
    }
    std::optional<IndexPath> target = delegate ? delegate->tableViewWillSelectRowAtIndexPath(*this, path) : path;
    if (!target || !m_layout.isValid(*target))
        return;
    if (!multiple) {
        for (const IndexPath& p : std::set<IndexPath>(m_selection.selected)) {
            if (p == *target)
                continue;
            std::optional<IndexPath> leaving = delegate ? delegate->tableViewWillDeselectRowAtIndexPath(*this, p) : p;
            if (!leaving)
                continue;
            deselectRowAtIndexPath(*leaving, false);
            if (delegate)
                delegate->tableViewDidDeselectRowAtIndexPath(*this, *leaving);
        }
    }
    m_selection.selected.insert(*target);
    if (auto it = m_visibleCells.find(*target); it != m_visibleCells.end())
        it->second->setSelected(true, false);
    if (delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event)
{
    const bool selectable = m_editing ? (allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing) : allowsSelection;
    if (m_swipedRow) {
        // A touch anywhere else closes an open row and selects nothing.
        closeSwipe(true);
        m_selection.forgetTouch();
        return;
    }
    if (touches.size() != 1 || !selectable || event.allTouches().size() > 1)
        return;
    const auto& touch = touches.front();
    auto path = indexPathForRowAtPoint(touch->locationInView(this));
    if (!path)
        return;
    auto delegate = tableDelegate();
    if (delegate && !delegate->tableViewShouldHighlightRowAtIndexPath(*this, *path))
        return;
    m_selection.beginTouch(touch, *path);
}

void TableView::touchesMoved(const TouchSet& touches, const Event&) { m_selection.touchesMoved(touches); }

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (auto path = m_selection.touchesEnded(touches))
        selectFromTouch(*path);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) { m_selection.touchesCancelled(); }

} // namespace tov
