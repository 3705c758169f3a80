/*
 * Compares the models behind the pointers, not the pointers, so an item that a reload created anew
 * still counts as selected. The selection is the caller's vector and is changed in place; the
 * returned rows are indexes into the listing, in ascending order.
 */
#include "library/screens/ZKFileLibraryEoesSelection.h"

#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"

#include <algorithm>

bool ZKFileLibraryEoesSelection::contains(const Items& items, const ZKFileEoesModel& item)
{
    return std::any_of(items.begin(), items.end(), [&](const auto& entry) { return *entry == item; });
}

std::vector<size_t> ZKFileLibraryEoesSelection::selectAll(const Items& listed, Items& selected)
{
    std::vector<size_t> added;
    for (size_t row = 0; row < listed.size(); ++row) {
        if (contains(selected, *listed[row]))
            continue;
        // With A, B, C listed and B selected, the selection becomes B, A, C and the rows returned
        // are 0 and 2.
        selected.push_back(listed[row]);
        added.push_back(row);
    }
    return added;
}

std::vector<size_t> ZKFileLibraryEoesSelection::deselectAll(const Items& listed, Items& selected)
{
    std::vector<size_t> removed;
    for (size_t row = 0; row < listed.size(); ++row) {
        if (!contains(selected, *listed[row]))
            continue;
        std::erase_if(selected, [&](const auto& item) { return *item == *listed[row]; });
        removed.push_back(row);
    }
    return removed;
}

bool ZKFileLibraryEoesSelection::toggle(Items& selected, const std::shared_ptr<ZKFileEoesModel>& item)
{
    const auto before = selected.size();
    std::erase_if(selected, [&](const auto& entry) { return *entry == *item; });
    // The size tells whether an equal entry was erased; if so, the item is now deselected.
    if (selected.size() != before)
        return false;
    selected.push_back(item);
    return true;
}

bool ZKFileLibraryEoesSelection::canSave(const Items& selected)
{
    // One item that can be saved is enough. The test matches the one in saveSelection, which skips
    // the others.
    return std::any_of(selected.begin(), selected.end(), [](const auto& item) {
        const auto type = item->fileType();
        return type == ZKFileEoesTypeImage || (type == ZKFileEoesTypeVideo && ZKOSFileEoesUtils::isCanSaveVideoFormatForPath(item->filePath));
    });
}
