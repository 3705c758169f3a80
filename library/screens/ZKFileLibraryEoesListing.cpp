/*
 * Compares a freshly read list with the one shown before and moves already computed values across,
 * matching items by identity and modification date.
 */
#include "library/screens/ZKFileLibraryEoesListing.h"

#include "library/items/ZKFileEoesModel.h"

#include <algorithm>

bool ZKFileLibraryEoesListing::isSameList(const Items& fresh, const Items& previous)
{
    // Passing both ends makes lists of different lengths unequal without reading past the shorter
    // one; two empty lists count as the same.
    return std::equal(fresh.begin(), fresh.end(), previous.begin(), previous.end(),
        [](const auto& now, const auto& before) { return now->filePath == before->filePath && now->modifyDate() == before->modifyDate(); });
}

void ZKFileLibraryEoesListing::carryOverComputedValues(const Items& fresh, const Items& previous)
{
    for (const auto& item : fresh) {
        auto same = std::find_if(previous.begin(), previous.end(), [&](const auto& old) { return *old == *item; });
        if (same == previous.end() || (*same)->modifyDate() != item->modifyDate())
            continue;
        if (!item->computedThumbnail() && (*same)->computedThumbnail())
            item->setComputedThumbnail((*same)->computedThumbnail());
        // A width of zero or less means no size yet, so a fresh 0 takes an earlier 1920, while a
        // size already present stays.
        if (item->videoSize().width <= 0 && (*same)->videoSize().width > 0)
            item->setVideoSize((*same)->videoSize());
    }
}

std::optional<int64_t> ZKFileLibraryEoesListing::rowOfPath(const Items& items, const std::string& path)
{
    for (size_t row = 0; row < items.size(); ++row) {
        if (items[row]->filePath == path)
            return static_cast<int64_t>(row);
    }
    return std::nullopt;
}
