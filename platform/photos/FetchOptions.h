#pragma once

// What a fetch asks for, as typed values rather than predicate text: an optional
// media-type filter, sort keys (none means the library's own order: import order for
// the library and smart albums, insertion order for user albums), whether hidden
// assets come along, a limit, and for collection fetches an exact title. Plain value.

#include "platform/photos/PhotosTypes.h"
#include "platform/photos/SortDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tov {

struct FetchOptions {
    // The predicate "mediaType == N".
    std::optional<AssetMediaType> mediaType;
    std::vector<SortDescriptor> sortDescriptors;
    bool includeHiddenAssets { false };
    // 0 means no limit.
    size_t fetchLimit { 0 };
    // Collection fetches only: the title must equal this text exactly.
    std::optional<std::string> localizedTitle;
};

} // namespace tov
