/*
 * Gathers row changes made in nested batches and turns the merged record into cell movement and
 * completion calls. For one record the order is depart, leave, arrive: depart parks the cells
 * whose rows went and stores the animation flag, leave empties that list, and arrive reads the
 * flag again.
 */
#include "platform/ui/TableViewBatchUpdates.h"

#include "platform/foundation/RunLoop.h"

#include <utility>

namespace tov {

void TableViewBatchUpdates::begin(std::function<void(bool)> completion)
{
    m_animator.beginBatch();
    if (completion)
        m_completions.push_back(std::move(completion));
}

std::optional<ListUpdate> TableViewBatchUpdates::end()
{
    auto record = m_animator.endBatch();
    // Without a record the completions stay in the list for a later end.
    if (!record || m_completions.empty())
        return record;
    // Posted now, run after the update this record is about to be applied as.
    RunLoop::main().postAfter(kDuration, [completions = std::exchange(m_completions, {})] {
        for (const auto& completion : completions)
            completion(true);
    });
    return record;
}

void TableViewBatchUpdates::depart(TableViewVisibleCells& cells, const ListUpdate& record)
{
    auto departure = m_animator.depart(cells.shown(), record);
    cells.setShown(std::move(departure.staying));
    m_gone = std::move(departure.gone);
    m_animated = record.animated;
}

void TableViewBatchUpdates::leave(TableViewVisibleCells& cells, const TableViewVisibleCells::Gone& gone, std::weak_ptr<const void> owner)
{
    // Emptied before the loop, so a callback finds no stale departures here.
    for (const auto& [cell, path] : std::exchange(m_gone, {})) {
        if (gone)
            gone(*cell, path);
        if (m_animated)
            cells.fadeAway(cell, kDuration, owner);
        else
            cells.enqueue(cell);
    }
}

void TableViewBatchUpdates::arrive(const TableViewVisibleCells& cells) { m_animator.arrive(cells.shown(), m_animated); }

} // namespace tov
