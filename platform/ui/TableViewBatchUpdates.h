#pragma once

// A table's row updates between the data source's change and the cells on screen.
// Batches nest, and only the outermost end hands back the merged record; the batch's
// completions run once that update's animation is over. Applying a record takes two
// steps around the table's relayout: depart() moves the shown cells to their rows'
// new places, and settle() lets the cells whose rows went fade away (or go straight
// back to their queue) and then slides moved cells from where they stood, once the
// table has tiled. Main thread only; owned by its table view.

#include "platform/ui/ListUpdate.h"
#include "platform/ui/ListUpdateAnimator.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewVisibleCells.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

class TableViewBatchUpdates {
public:
    static constexpr double kDuration = ListUpdateAnimator<TableViewCell>::kDuration;

    // completion runs when the batch begun here has been applied and animated.
    void begin(std::function<void(bool)> completion = {});
    std::optional<ListUpdate> end();
    bool inBatch() const { return m_animator.inBatch(); }
    // Inside a batch, record joins it and true says so; outside, it is to be applied now.
    bool absorb(const ListUpdate& record) { return m_animator.absorb(record); }

    // Before the relayout: the shown cells that keep a row move to its new path; the
    // others wait for settle().
    void depart(TableViewVisibleCells& cells, const ListUpdate& record);
    // After the relayout: gone hears of each cell whose row went, which then fades away
    // (owner: the table, see TableViewVisibleCells::fadeAway) or is queued at once.
    void leave(TableViewVisibleCells& cells, const TableViewVisibleCells::Gone& gone, std::weak_ptr<const void> owner);
    // After the table tiled: moved cells slide from where they stood, new ones fade in.
    void arrive(const TableViewVisibleCells& cells);

private:
    ListUpdateAnimator<TableViewCell> m_animator;
    std::vector<std::function<void(bool)>> m_completions;
    // Between depart and arrive.
    std::vector<std::pair<std::shared_ptr<TableViewCell>, IndexPath>> m_gone;
    bool m_animated { false };
};

} // namespace tov
