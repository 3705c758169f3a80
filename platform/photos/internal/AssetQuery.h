#pragma once

// Which assets a fetch selects, in the index's own terms. Built by the library from
// FetchOptions and a scope; PhotoIndex turns it into SQL made only of fixed
// fragments and bound values. Plain value.

#include "platform/photos/FetchOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {

struct AssetQuery {
    enum class Scope {
        // Every asset not in Recently Deleted.
        Library,
        SmartAlbum,
        UserAlbum,
        Identifiers,
    };
    Scope scope { Scope::Library };
    AssetCollectionSubtype smartAlbum { AssetCollectionSubtype::SmartAlbumUserLibrary };
    std::string albumIdentifier;
    std::vector<std::string> identifiers;
    FetchOptions options;
    // Limited access: only identifiers on the allowed list are seen.
    bool onlyAllowed { false };
    // Assets added at or after this time count as recently added.
    double recentlyAddedSince { 0 };
};

} // namespace tov
