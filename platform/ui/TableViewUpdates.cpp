// TableView's data changes: reloads, row and section insertions, deletions and
// reloads, and batches of them, which move the shown cells, the selection and the
// measured heights to the rows' new places. Members of TableView kept in a file of
// their own so that tiling reads apart from updating; the class is declared in
// TableView.h.

#include "platform/ui/TableView.h"

#include <algorithm>

namespace tov {

namespace {

bool animates(TableViewRowAnimation animation) { return animation != TableViewRowAnimation::None; }

}

void TableView::reloadData()
{
    m_needsReload = true;
    m_selection.selected.clear();
    m_swipeToDelete.forget();
    m_selection.forgetHighlight();
    tile();
    setNeedsLayout();
}

int64_t TableView::numberOfSections()
{
    if (m_needsReload)
        tile();
    return m_geometry.layout().numberOfSections();
}

int64_t TableView::numberOfRowsInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return m_geometry.layout().numberOfRows(section);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    applyUpdates({ .reloadedRows = paths, .animated = animates(animation) });
}

void TableView::reloadSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    applyUpdates({ .reloadedSections = sections, .animated = animates(animation) });
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    applyUpdates({ .insertedRows = paths, .animated = animates(animation) });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    applyUpdates({ .deletedRows = paths, .animated = animates(animation) });
}

void TableView::insertSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    applyUpdates({ .insertedSections = sections, .animated = animates(animation) });
}

void TableView::deleteSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    applyUpdates({ .deletedSections = sections, .animated = animates(animation) });
}

void TableView::beginUpdates() { m_updates.begin(); }

void TableView::endUpdates()
{
    if (auto record = m_updates.end())
        applyUpdates(std::move(*record));
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    m_updates.begin(std::move(completion));
    if (updates)
        updates();
    endUpdates();
}

void TableView::applyUpdates(ListUpdate record)
{
    if (m_updates.absorb(record))
        return;
    std::shared_ptr<View> keep = shared_from_this();
    if (m_needsReload) {
        // Nothing is on screen yet: a plain reload says it all.
        tile();
        return;
    }
    m_swipeToDelete.forget();

    // Where the old rows go: cells, selection and measured heights follow them.
    const TableViewLayout old = m_geometry.layout();
    m_updates.depart(m_cells, record);
    m_selection.remap([&](const IndexPath& path) { return record.map(path, true); });
    rebuildLayout();
    m_geometry.keepMeasuredHeights(old, [&](const IndexPath& path) { return record.map(path); });
    updateContentSize();
    // The offset stays where it was, within the new content.
    const Point offset = contentOffset();
    const Point limited { offset.x, std::min(offset.y, maximumContentOffset().y) };
    if (limited.y != offset.y && !isDragging())
        setContentOffset({ offset.x, std::max(limited.y, minimumContentOffset().y) });

    m_updates.leave(
        m_cells, [this](TableViewCell& cell, const IndexPath& path) { cellWentAway(cell, path); }, weak_from_this());
    tile();
    m_updates.arrive(m_cells);
}

} // namespace tov
