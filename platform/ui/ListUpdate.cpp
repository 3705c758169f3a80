/*
 * Merges batches of list changes and renumbers old paths by taking off the deletions before them,
 * then adding the insertions at or before them.
 */
#include "platform/ui/ListUpdate.h"

#include <algorithm>

namespace tov {

void ListUpdate::merge(const ListUpdate& other)
{
    insertedRows.insert(insertedRows.end(), other.insertedRows.begin(), other.insertedRows.end());
    deletedRows.insert(deletedRows.end(), other.deletedRows.begin(), other.deletedRows.end());
    reloadedRows.insert(reloadedRows.end(), other.reloadedRows.begin(), other.reloadedRows.end());
    insertedSections.insert(other.insertedSections.begin(), other.insertedSections.end());
    deletedSections.insert(other.deletedSections.begin(), other.deletedSections.end());
    reloadedSections.insert(other.reloadedSections.begin(), other.reloadedSections.end());
    animated = animated || other.animated;
}

std::optional<IndexPath> ListUpdate::map(const IndexPath& path, bool keepReloaded) const
{
    if (deletedSections.count(path.section))
        return std::nullopt;
    if (std::find(deletedRows.begin(), deletedRows.end(), path) != deletedRows.end())
        return std::nullopt;
    if (!keepReloaded) {
        if (reloadedSections.count(path.section))
            return std::nullopt;
        if (std::find(reloadedRows.begin(), reloadedRows.end(), path) != reloadedRows.end())
            return std::nullopt;
    }
    // Insertions are compared with the running result, in the set's ascending order. Old section 3
    // with section 1 deleted becomes 2; inserting 0 and 3 then makes it 3 and 4.
    int64_t section = path.section;
    for (int64_t d : deletedSections)
        if (d < path.section)
            --section;
    for (int64_t i : insertedSections)
        if (i <= section)
            ++section;
    int64_t row = path.row;
    for (const IndexPath& d : deletedRows)
        if (d.section == path.section && d.row < path.row)
            --row;
    // Matched against the new section number, unlike the deletions above, which use the old one.
    std::vector<int64_t> inserted;
    for (const IndexPath& i : insertedRows)
        if (i.section == section)
            inserted.push_back(i.row);
    // Order matters: for row 4, inserting 1 and then 5 gives 6, but taking 5 first would skip it
    // and give 5.
    std::sort(inserted.begin(), inserted.end());
    for (int64_t i : inserted)
        if (i <= row)
            ++row;
    return IndexPath { section, row };
}

} // namespace tov
