/*
 * Keeps the set of selected rows and the look of their cells in step. There are two ways in:
 * select and deselect act for code and ask or tell the delegate nothing, while tap acts for the
 * user and goes through the delegate's will and did calls. All contact with the table passes
 * through the Host functions, which hostFor binds to a real table.
 */
#include "platform/ui/TableViewRowSelection.h"

#include "platform/ui/TableView.h"

namespace tov {

TableViewRowSelection::Host TableViewRowSelection::hostFor(TableView& table)
{
    // The functions hold the table by reference, so the host must not outlive it.
    TableViewRowSelection::Host host;
    host.isValid = [&table](const IndexPath& path) {
        return path.section >= 0 && path.section < table.numberOfSections() && path.row >= 0 && path.row < table.numberOfRowsInSection(path.section);
    };
    host.showSelected = [&table](const IndexPath& path, bool selected, bool animated) {
        if (auto cell = table.cellForRowAtIndexPath(path))
            cell->setSelected(selected, animated);
    };
    host.willSelect = [&table](const IndexPath& path) {
        auto delegate = table.tableDelegate();
        // Without a delegate the path is accepted as it is.
        return delegate ? delegate->tableViewWillSelectRowAtIndexPath(table, path) : path;
    };
    host.willDeselect = [&table](const IndexPath& path) {
        auto delegate = table.tableDelegate();
        return delegate ? delegate->tableViewWillDeselectRowAtIndexPath(table, path) : path;
    };
    host.didSelect = [&table](const IndexPath& path) {
        if (auto delegate = table.tableDelegate())
            delegate->tableViewDidSelectRowAtIndexPath(table, path);
    };
    host.didDeselect = [&table](const IndexPath& path) {
        if (auto delegate = table.tableDelegate())
            delegate->tableViewDidDeselectRowAtIndexPath(table, path);
    };
    return host;
}

TableViewRowSelection::TableViewRowSelection(std::set<IndexPath>& selected, Host host)
    : m_selected(selected)
    , m_host(std::move(host))
{
}

bool TableViewRowSelection::select(const std::optional<IndexPath>& path, bool multiple, bool animated)
{
    // No path clears the whole selection, and a single selection clears the other rows; only a
    // multiple selection leaves them.
    if (!path || !multiple) {
        // A copy: the set changes under the loop.
        for (const IndexPath& p : std::set<IndexPath>(m_selected)) {
            // The row about to be selected stays as it is, so its cell is not switched off and on
            // again.
            if (path && p == *path)
                continue;
            deselect(p, animated);
        }
    }
    if (!path || !m_host.isValid(*path))
        return false;
    m_selected.insert(*path);
    m_host.showSelected(*path, true, animated);
    return true;
}

void TableViewRowSelection::deselect(const IndexPath& path, bool animated)
{
    m_selected.erase(path);
    m_host.showSelected(path, false, animated);
}

void TableViewRowSelection::deselectAsked(const IndexPath& path)
{
    // The delegate may name another row, which is then the one deselected and reported. If it
    // returns none, the row stays selected and no did call follows.
    if (auto target = m_host.willDeselect(path)) {
        deselect(*target, false);
        m_host.didDeselect(*target);
    }
}

void TableViewRowSelection::tap(const IndexPath& path, bool multiple)
{
    // When several rows may be selected, a tap on a selected row turns it off.
    if (multiple && m_selected.count(path)) {
        deselectAsked(path);
        return;
    }
    // Asked before anything is deselected, so a refusal leaves the selection untouched. The answer
    // may be another row: a tap on row 3 answered with row 5 selects row 5, once it is checked to
    // exist.
    const auto target = m_host.willSelect(path);
    if (!target || !m_host.isValid(*target))
        return;
    if (!multiple) {
        // Loops over a copy, since deselectAsked erases from the set.
        for (const IndexPath& p : std::set<IndexPath>(m_selected))
            if (p != *target)
                deselectAsked(p);
    }
    // The set and the cell are updated before didSelect, so the delegate finds the new selection
    // in place. It is also called when a single selected row is tapped again.
    m_selected.insert(*target);
    m_host.showSelected(*target, true, false);
    m_host.didSelect(*target);
}

} // namespace tov
