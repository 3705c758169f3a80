// TableView's data changes: reloads, row and section insertions, deletions and
// reloads, and batches of them, which move the shown cells, the selection and the
// measured heights to the rows' new places. Members of TableView kept in a file of
// their own so that tiling reads apart from updating; the class is declared in
// TableView.h.

#include "platform/ui/TableView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>

namespace tov {

namespace {

// How long row insertions, deletions and reloads animate.
constexpr double kUpdateDuration = ListUpdateAnimator<TableViewCell>::kDuration;

}

// Data.

void TableView::reloadData()
{
    m_needsReload = true;
    m_selection.selected.clear();
    m_swipedRow.reset();
    m_selection.forgetHighlight();
    tile();
    setNeedsLayout();
}

int64_t TableView::numberOfSections()
{
    if (m_needsReload)
        tile();
    return m_layout.numberOfSections();
}

int64_t TableView::numberOfRowsInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return m_layout.numberOfRows(section);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.reloadedRows = paths;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::reloadSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.reloadedSections = sections;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.insertedRows = paths;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.deletedRows = paths;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::insertSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.insertedSections = sections;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::deleteSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.deletedSections = sections;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::beginUpdates() { m_updates.beginBatch(); }

void TableView::endUpdates()
{
    auto record = m_updates.endBatch();
    if (!record)
        return;
    auto completions = std::move(m_updateCompletions);
    m_updateCompletions.clear();
    applyUpdates(std::move(*record));
    if (!completions.empty()) {
        RunLoop::main().postAfter(kUpdateDuration, [completions] {
            for (const auto& c : completions)
                if (c)
                    c(true);
        });
    }
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    beginUpdates();
    if (completion)
        m_updateCompletions.push_back(std::move(completion));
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
    auto delegate = tableDelegate();
    m_swipedRow.reset();

    // Where the old rows go: cells, selection and measured heights follow them.
    const TableViewLayout old = m_layout;
    auto departure = m_updates.depart(m_visibleCells, record);
    m_selection.remap([&](const IndexPath& path) { return record.map(path, true); });

    rebuildLayout();
    for (int64_t s = 0; s < old.numberOfSections(); ++s) {
        for (int64_t r = 0; r < old.numberOfRows(s); ++r) {
            if (old.isEstimated({ s, r }))
                continue;
            if (auto to = record.map({ s, r }); to && m_layout.isEstimated(*to))
                m_layout.setRowHeight(*to, old.rowHeight({ s, r }), false);
        }
    }
    setContentSize({ bounds().width(), m_layout.contentHeight() });
    // The offset stays where it was, within the new content.
    const Point offset = contentOffset();
    const Point limited { offset.x, std::min(offset.y, maximumContentOffset().y) };
    if (limited.y != offset.y && !isDragging())
        setContentOffset({ offset.x, std::max(limited.y, minimumContentOffset().y) });

    m_visibleCells = std::move(departure.staying);
    for (auto& [cell, path] : departure.gone) {
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
        if (!record.animated) {
            enqueue(cell);
            continue;
        }
        // Removed rows fade where they were, then go back to the queue.
        std::weak_ptr<View> weakCell = cell;
        std::weak_ptr<View> weakSelf = weak_from_this();
        ViewAnimation::animate(
            kUpdateDuration, [&] { cell->setAlpha(0); },
            [weakCell, weakSelf](bool) {
                auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
                auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
                if (!c || !self)
                    return;
                c->setAlpha(1);
                const bool shownAgain = std::any_of(self->m_visibleCells.begin(), self->m_visibleCells.end(),
                    [&](auto& e) { return e.second == c; });
                if (!shownAgain)
                    self->enqueue(c);
            });
    }
    tile();
    // Rows that moved slide from their old place; new rows fade in.
    m_updates.arrive(m_visibleCells, record.animated);
}

} // namespace tov
