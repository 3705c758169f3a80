#include "platform/ui/TableViewRowSelection.h"

namespace tov {

TableViewRowSelection::TableViewRowSelection(std::set<IndexPath>& selected, Host host)
    : m_selected(selected)
    , m_host(std::move(host))
{
}

bool TableViewRowSelection::select(const std::optional<IndexPath>& path, bool multiple, bool animated)
{
    if (!path || !multiple) {
        // A copy: the set changes under the loop.
        for (const IndexPath& p : std::set<IndexPath>(m_selected)) {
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
    if (auto target = m_host.willDeselect(path)) {
        deselect(*target, false);
        m_host.didDeselect(*target);
    }
}

void TableViewRowSelection::tap(const IndexPath& path, bool multiple)
{
    if (multiple && m_selected.count(path)) {
        deselectAsked(path);
        return;
    }
    const auto target = m_host.willSelect(path);
    if (!target || !m_host.isValid(*target))
        return;
    if (!multiple) {
        for (const IndexPath& p : std::set<IndexPath>(m_selected))
            if (p != *target)
                deselectAsked(p);
    }
    m_selected.insert(*target);
    m_host.showSelected(*target, true, false);
    m_host.didSelect(*target);
}

} // namespace tov
