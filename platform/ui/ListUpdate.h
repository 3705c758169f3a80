#pragma once

// One batch of changes to a table or collection view's rows: sections and rows
// inserted, deleted and reloaded, and whether they animate. Deleted and reloaded
// paths count in the old numbering, inserted ones in the new, as on the platform;
// map() says where an old row ends up. A plain value, built on the main thread.

#include "platform/ui/IndexPath.h"

#include <optional>
#include <set>
#include <vector>

namespace tov {

struct ListUpdate {
    std::vector<IndexPath> insertedRows, deletedRows, reloadedRows;
    std::set<int64_t> insertedSections, deletedSections, reloadedSections;
    bool animated { false };

    // No row or section changes (an empty batch).
    bool isEmpty() const
    {
        return insertedRows.empty() && deletedRows.empty() && reloadedRows.empty() && insertedSections.empty() && deletedSections.empty()
            && reloadedSections.empty();
    }
    // Adds another batch's changes to this one.
    void merge(const ListUpdate& other);
    // The new path of an old row, or nullopt when it is deleted (or, unless
    // keepReloaded, reloaded: its cell must be made again).
    std::optional<IndexPath> map(const IndexPath& path, bool keepReloaded = false) const;
};

} // namespace tov
