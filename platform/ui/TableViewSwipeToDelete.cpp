/*
 * Tracks at most one open row in m_open and slides its cell to uncover the delete button. A drag
 * passes through mayBegin, began, moved and released; began stores the reveal that moved works
 * from, so it must come first. Release reads the cell's current reveal and ends in confirmDelete,
 * open or close. Questions about rows and the editing calls go through the Host, which hostFor
 * binds to the table's data source and delegate.
 */
#include "platform/ui/TableViewSwipeToDelete.h"

#include "platform/foundation/SystemText.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewEditingDataSource.h"
#include "platform/ui/TableViewSwipeRelease.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace tov {

// The callbacks hold the table by reference, so the host must not outlive it. They fetch the data
// source and delegate at each call, so a replaced one is picked up.
TableViewSwipeToDelete::Host TableViewSwipeToDelete::hostFor(TableView& table)
{
    TableViewSwipeToDelete::Host host;
    host.cellAt = [&table](const IndexPath& path) { return table.cellForRowAtIndexPath(path); };
    host.canDelete = [&table](const IndexPath& path) {
        auto ds = table.dataSource();
        if (!ds || !ds->tableViewCanEditRowAtIndexPath(table, path))
            return false;
        auto delegate = table.tableDelegate();
        // Without a delegate, an editable row counts as having the delete style.
        return !delegate || delegate->tableViewEditingStyleForRowAtIndexPath(table, path) == TableViewCellEditingStyle::Delete;
    };
    host.deleteTitle = [&table](const IndexPath& path) {
        auto delegate = table.tableDelegate();
        return delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(table, path) : SystemText::localized("Delete");
    };
    host.willBeginEditing = [&table](const IndexPath& path) {
        if (auto delegate = table.tableDelegate())
            delegate->tableViewWillBeginEditingRowAtIndexPath(table, path);
    };
    host.didEndEditing = [&table](const IndexPath& path) {
        if (auto delegate = table.tableDelegate())
            delegate->tableViewDidEndEditingRowAtIndexPath(table, path);
    };
    host.commitDelete = [&table](const IndexPath& path) {
        // A data source that does not implement the editing interface gives null here, and the
        // commit does nothing.
        if (auto editing = std::dynamic_pointer_cast<TableViewEditingDataSource>(table.dataSource()))
            editing->tableViewCommitEditingStyleForRowAtIndexPath(table, TableViewCellEditingStyle::Delete, path);
    };
    return host;
}

TableViewSwipeToDelete::TableViewSwipeToDelete(Host host)
    : m_host(std::move(host))
{
}

void TableViewSwipeToDelete::setReveal(TableViewCell& cell, double reveal, bool animated)
{
    if (animated)
        ViewAnimation::animate(kAnimationDuration, [&] { cell.setSwipeReveal(reveal); });
    else
        cell.setSwipeReveal(reveal);
}

std::shared_ptr<TableViewCell> TableViewSwipeToDelete::openWithButton(const IndexPath& path)
{
    auto cell = m_host.cellAt(path);
    // Sent only when no row was open, so settling a row that a drag already opened does not
    // announce it twice.
    if (!m_open)
        m_host.willBeginEditing(path);
    // Recorded even when the cell is off screen; began relies on this to make the row the open
    // one.
    m_open = path;
    if (cell)
        cell->ensureDeleteButton()->setTitle(m_host.deleteTitle(path), ControlStateNormal);
    return cell;
}

void TableViewSwipeToDelete::open(const IndexPath& path, bool animated)
{
    // Closing first ends the other row's editing before this row's begins, so the host's calls
    // stay paired.
    if (m_open && *m_open != path)
        close(animated);
    if (!m_host.cellAt(path))
        return;
    if (auto cell = openWithButton(path))
        setReveal(*cell, TableViewCell::kDeleteButtonWidth, animated);
}

void TableViewSwipeToDelete::close(bool animated)
{
    if (!m_open)
        return;
    const IndexPath path = *m_open;
    // Emptied before the host is called: if didEndEditing leads back to close, it finds nothing
    // open and does not report the end again.
    m_open.reset();
    if (auto cell = m_host.cellAt(path))
        setReveal(*cell, 0, animated);
    m_host.didEndEditing(path);
}

void TableViewSwipeToDelete::confirmDelete(const IndexPath& path)
{
    // Cleared first, so the commit runs with no row open. The end of editing is reported last,
    // with the path the row had before the delete.
    m_open.reset();
    m_host.commitDelete(path);
    m_host.didEndEditing(path);
}

bool TableViewSwipeToDelete::mayBegin(Point translation, const std::optional<IndexPath>& row) const
{
    // An exact diagonal is refused: (-10, 10) starts no swipe, while (-10, 4) may.
    if (std::abs(translation.x) <= std::abs(translation.y) || !row)
        return false;
    if (translation.x > 0 && m_open != row)
        return false;
    return m_host.canDelete(*row);
}

void TableViewSwipeToDelete::began(const IndexPath& row)
{
    auto cell = m_host.cellAt(row);
    // Read before anything closes. A row already open continues from its present reveal; a new one
    // starts at 0.
    m_startReveal = (m_open == row && cell) ? cell->swipeReveal() : 0;
    if (m_open != row) {
        close(true);
        openWithButton(row);
    }
}

void TableViewSwipeToDelete::moved(double translationX, double rowWidth)
{
    if (!m_open)
        return;
    // Leftward movement is negative, so subtracting it opens the row: from a start of 80, -30
    // gives 110 and +100 stops at 0.
    if (auto cell = m_host.cellAt(*m_open))
        cell->setSwipeReveal(std::clamp(m_startReveal - translationX, 0.0, rowWidth));
}

void TableViewSwipeToDelete::released(bool ended, double velocityX, double rowWidth)
{
    if (!m_open)
        return;
    // A copy, because the calls below empty m_open while the path is still needed.
    const IndexPath path = *m_open;
    auto cell = m_host.cellAt(path);
    if (!cell)
        return;
    // In a row 400 wide, a finished swipe with a reveal of 250 passes the 240 limit and deletes at
    // any speed.
    switch (TableViewSwipeRelease::outcome(ended, cell->swipeReveal(), velocityX, rowWidth, TableViewCell::kDeleteButtonWidth)) {
    case TableViewSwipeRelease::Outcome::Delete:
        confirmDelete(path);
        break;
    case TableViewSwipeRelease::Outcome::Open:
        open(path, true);
        break;
    case TableViewSwipeRelease::Outcome::Close:
        close(true);
        break;
    }
}

} // namespace tov
