#pragma once

// The cells a table shows, by row, and the spare ones waiting for reuse. A cell
// that leaves the screen goes back to its identifier's queue (off the table,
// unhighlighted) and comes out again, prepared for reuse, for the next row asking
// for that identifier, so a list of any length lives on the cells on screen plus a
// few. Cells without an identifier are never queued. Main thread only; owned by its
// table view, which decides which rows are on screen.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusePool.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tov {

class TableViewCell;
class View;

class TableViewVisibleCells {
public:
    using Factory = ReusePool<TableViewCell>::Factory;
    using Shown = std::map<IndexPath, std::shared_ptr<TableViewCell>>;
    // Told of each cell taken off screen, once it is back in its queue.
    using Gone = std::function<void(TableViewCell&, const IndexPath&)>;
    // The data source's cell for a row (null for none).
    using Make = std::function<std::shared_ptr<TableViewCell>(const IndexPath&)>;
    struct Tiling {
        Make make;
        // Frames and fills a cell for its row, new or kept.
        std::function<void(TableViewCell&, const IndexPath&)> configure;
        // Told of a cell coming on screen, once it is in the container.
        std::function<void(TableViewCell&, const IndexPath&)> willDisplay;
        Gone gone;
    };

    void registerFactory(const std::string& reuseIdentifier, Factory factory);
    // A queued cell, else a new one from the identifier's factory; null when neither.
    std::shared_ptr<TableViewCell> dequeue(const std::string& reuseIdentifier);
    // How many cells the factories have made.
    size_t createdCount() const { return m_pool.createdCount(); }

    const Shown& shown() const { return m_shown; }
    std::shared_ptr<TableViewCell> cell(const IndexPath& path) const;
    std::optional<IndexPath> path(const TableViewCell& cell) const;
    void show(const IndexPath& path, std::shared_ptr<TableViewCell> cell) { m_shown[path] = std::move(cell); }
    void setShown(Shown shown) { m_shown = std::move(shown); }
    // The cell to measure row with: the shown one, or one made for it (kept for the
    // next tile to show). Null when the data source gives none.
    std::shared_ptr<TableViewCell> cellToMeasure(const IndexPath& row, const Make& make);
    // Shows exactly rows in container: cells keep their rows, rows without a cell get
    // the one made to measure them or a new one, the other cells are queued (so are
    // cells made to measure rows that are not shown after all).
    void tile(View& container, const std::vector<IndexPath>& rows, const Tiling& tiling);
    // Queues every shown cell whose row is not wanted.
    void keepOnly(const std::set<IndexPath>& wanted, const Gone& gone);
    void removeAll(const Gone& gone);
    // Takes the cell off its superview, unhighlights it and queues it.
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    // A cell whose row went fades where it stands, then is queued unless it is shown
    // again by then. owner is what holds this pool (the table): the fade's end does
    // nothing once it is gone.
    void fadeAway(const std::shared_ptr<TableViewCell>& cell, double duration, std::weak_ptr<const void> owner);
    // Puts the shown cells that container holds first among its subviews, in row
    // order, so that headers and footers stay above them.
    void orderIn(View& container) const;

private:
    ReusePool<TableViewCell> m_pool;
    Shown m_shown;
    // Cells made to measure rows since the last tile.
    Shown m_measured;
};

} // namespace tov
