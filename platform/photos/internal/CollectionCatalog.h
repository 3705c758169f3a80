#pragma once

// The library's collections as fetches list them: the smart albums first, in a fixed
// order with fixed identifiers and titles in the system's language, each counting the
// assets its rule selects; then the user's albums in creation order. Reads the index
// only; any thread.

#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/FetchResult.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {

class PhotoIndex;

namespace photos {

class CollectionCatalog {
public:
    struct Request {
        std::optional<AssetCollectionType> type;
        AssetCollectionSubtype subtype { AssetCollectionSubtype::Any };
        FetchOptions options;
        // When not empty, only these collections.
        std::vector<std::string> identifiers;
        // When set, only the user's albums holding this asset.
        std::optional<std::string> containingAsset;
    };
    // What the app may see: without read access every count is 0; with limited
    // access only the shared assets count.
    struct Access {
        bool readable { false };
        bool limited { false };
        // Assets added at or after this time count as recently added.
        double recentlyAddedSince { 0 };
    };

    static FetchResult<AssetCollection> fetch(PhotoIndex& index, const Request& request, const Access& access);

    // Smart albums keep these identifiers across restarts.
    static std::string smartAlbumIdentifier(AssetCollectionSubtype subtype);
};

} // namespace photos

} // namespace tov
