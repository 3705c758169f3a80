/*
 * Holds the cells on screen by path, and hands those that leave to a reuse pool. Cells made early
 * for measuring wait in m_measured until the next tile, which shows them or queues them. A tile
 * first drops unwanted cells, then fills the missing rows from the measured cells or the make
 * callback, and last puts the subviews in path order. Fading cells come back to the pool when
 * their animation ends.
 */
#include "platform/ui/TableViewVisibleCells.h"

#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewAnimation.h"

#include <utility>

namespace tov {

void TableViewVisibleCells::registerFactory(const std::string& reuseIdentifier, Factory factory)
{
    m_pool.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableViewVisibleCells::dequeue(const std::string& reuseIdentifier)
{
    if (auto cell = m_pool.takeQueued(reuseIdentifier))
        return cell;
    auto cell = m_pool.make(reuseIdentifier);
    // A factory that forgot the identifier still makes a cell that can come back.
    if (cell && cell->m_reuseIdentifier.empty())
        cell->m_reuseIdentifier = reuseIdentifier;
    return cell;
}

std::shared_ptr<TableViewCell> TableViewVisibleCells::cell(const IndexPath& path) const
{
    auto it = m_shown.find(path);
    return it == m_shown.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableViewVisibleCells::path(const TableViewCell& cell) const
{
    // Cells are matched by identity, in a walk over the shown cells.
    for (const auto& [path, shown] : m_shown)
        if (shown.get() == &cell)
            return path;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableViewVisibleCells::cellToMeasure(const IndexPath& row, const Make& make)
{
    if (auto shown = cell(row))
        return shown;
    // A row the data source gave no cell is not asked again before the tile.
    auto made = m_measured.find(row);
    // A null result is stored as well, which is what keeps the row from being asked for again.
    return made != m_measured.end() ? made->second : (m_measured[row] = make(row));
}

void TableViewVisibleCells::tile(View& container, const std::vector<IndexPath>& rows, const Tiling& tiling)
{
    // Emptied before any callback runs, so a cell measured during this tile goes into a fresh map
    // and waits for the next one.
    const Shown measured = std::exchange(m_measured, {});
    // Must come before the loop: scrolling from rows 0-9 to 1-10 queues row 0's cell in time for
    // row 10 to reuse it.
    keepOnly({ rows.begin(), rows.end() }, tiling.gone);
    for (const IndexPath& row : rows) {
        if (auto shown = cell(row)) {
            tiling.configure(*shown, row);
            continue;
        }
        auto made = measured.find(row);
        auto cell = made != measured.end() ? made->second : tiling.make(row);
        if (!cell)
            continue;
        // Recorded before configure and willDisplay, so a lookup from inside those calls already
        // finds the cell.
        m_shown[row] = cell;
        tiling.configure(*cell, row);
        // New cells go in at the back, beneath other subviews such as headers; orderIn then
        // settles their order.
        if (cell->superview().get() != &container)
            container.insertSubview(cell, 0);
        tiling.willDisplay(*cell, row);
    }
    orderIn(container);
    // Measured cells that did not end up shown at their row go to the pool instead of being lost.
    for (const auto& [row, cell] : measured)
        if (cell && this->cell(row) != cell)
            enqueue(cell);
}

void TableViewVisibleCells::keepOnly(const std::set<IndexPath>& wanted, const Gone& gone)
{
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        // Copied because erasing destroys the key, which gone still needs. By the time gone runs,
        // the cell is no longer found by path.
        const IndexPath path = it->first;
        it = m_shown.erase(it);
        enqueue(cell);
        if (gone)
            gone(*cell, path);
    }
}

void TableViewVisibleCells::removeAll(const Gone& gone)
{
    // Taken out first: whoever hears of a cell going sees no cell shown.
    const Shown shown = std::exchange(m_shown, {});
    for (const auto& [path, cell] : shown) {
        enqueue(cell);
        if (gone)
            gone(*cell, path);
    }
}

void TableViewVisibleCells::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    // Clears the pressed look so that it does not carry over to the next row that uses the cell.
    cell->setHighlighted(false);
    // A cell without an identifier has no queue to wait in, so it only leaves its superview.
    if (!cell->reuseIdentifier().empty())
        m_pool.enqueue(cell->reuseIdentifier(), cell);
}

void TableViewVisibleCells::fadeAway(const std::shared_ptr<TableViewCell>& cell, double duration, std::weak_ptr<const void> owner)
{
    std::weak_ptr<TableViewCell> weakCell = cell;
    ViewAnimation::animate(
        duration, [&] { cell->setAlpha(0); },
        [this, weakCell, owner](bool) {
            auto faded = weakCell.lock();
            // The owner is checked before any member is used, since the table and this object may
            // be gone when the fade ends.
            if (!faded || owner.expired())
                return;
            // Made opaque again before it is queued; otherwise the next row to reuse it would be
            // invisible.
            faded->setAlpha(1);
            // A cell shown again during the fade is in use and must stay out of the pool.
            if (!path(*faded))
                enqueue(faded);
        });
}

void TableViewVisibleCells::orderIn(View& container) const
{
    // Counts only cells inside container, so they fill places 0, 1, 2 and so on, behind the other
    // subviews.
    size_t index = 0;
    for (const auto& [path, cell] : m_shown) {
        if (cell->superview().get() != &container)
            continue;
        // A cell already in its place is left alone, which spares needless moves in the view tree.
        if (index >= container.subviews().size() || container.subviews()[index] != cell)
            container.insertSubview(cell, index);
        ++index;
    }
}

} // namespace tov
