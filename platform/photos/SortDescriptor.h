#pragma once

// One sort key of a fetch, as a typed value: the library orders only by the keys it
// knows, so no caller text ever reaches its queries. Plain value, any thread.

#include <optional>
#include <string>

namespace tov {

enum class AssetSortKey {
    CreationDate,
    ModificationDate,
    Duration,
    PixelWidth,
    PixelHeight,
};

struct SortDescriptor {
    AssetSortKey key { AssetSortKey::CreationDate };
    bool ascending { true };

    // The key named as the platform names it ("creationDate", "modificationDate",
    // "duration", "pixelWidth", "pixelHeight"); nothing for any other name.
    static std::optional<SortDescriptor> withKeyName(const std::string& name, bool ascending);
    static const char* keyName(AssetSortKey key);

    bool operator==(const SortDescriptor&) const = default;
};

} // namespace tov
