/*
 * Maps sort keys to their platform names and back through one table, so both directions agree; a
 * name outside the table gives no descriptor, and a key outside it gives an empty string.
 */
#include "platform/photos/SortDescriptor.h"

#include <array>
#include <utility>

namespace tov {

namespace {
constexpr std::array<std::pair<AssetSortKey, const char*>, 5> kKeyNames { {
    { AssetSortKey::CreationDate, "creationDate" },
    { AssetSortKey::ModificationDate, "modificationDate" },
    { AssetSortKey::Duration, "duration" },
    { AssetSortKey::PixelWidth, "pixelWidth" },
    { AssetSortKey::PixelHeight, "pixelHeight" },
} };
}

std::optional<SortDescriptor> SortDescriptor::withKeyName(const std::string& name, bool ascending)
{
    // The match is exact and case-sensitive, so "creationdate" finds nothing.
    for (const auto& [key, keyName] : kKeyNames) {
        if (name == keyName)
            return SortDescriptor { key, ascending };
    }
    return std::nullopt;
}

const char* SortDescriptor::keyName(AssetSortKey key)
{
    for (const auto& [candidate, keyName] : kKeyNames) {
        if (candidate == key)
            return keyName;
    }
    return "";
}

} // namespace tov
