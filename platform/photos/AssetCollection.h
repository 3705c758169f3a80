#pragma once

// An album of the photo library: one of the fixed smart albums (the camera roll
// "Recents", Videos, Favorites, Recently Added, Hidden, Recently Deleted, titled in the
// system's language, SystemText) or a user album. An immutable snapshot (title and
// estimated count as of the fetch), held by shared_ptr and readable from any thread.
// The static fetches read the shared library.

#include "platform/photos/FetchOptions.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotosTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class PhotoAsset;

class AssetCollection {
public:
    static std::shared_ptr<const AssetCollection> create(std::string localIdentifier, AssetCollectionType type,
        AssetCollectionSubtype subtype, std::string title, size_t estimatedAssetCount);

    std::string localIdentifier;
    AssetCollectionType assetCollectionType { AssetCollectionType::Album };
    AssetCollectionSubtype assetCollectionSubtype { AssetCollectionSubtype::AlbumRegular };
    // Never missing: "" when the album has no title.
    std::string localizedTitle;
    // The number of visible assets when fetched (hidden and deleted ones left out,
    // except in Hidden and Recently Deleted).
    size_t estimatedAssetCount { 0 };

    bool operator==(const AssetCollection& other) const { return localIdentifier == other.localIdentifier; }

    // Smart albums in a fixed order, then user albums in creation order. Subtype Any
    // matches every album of the type; options.localizedTitle matches titles exactly.
    static FetchResult<AssetCollection> fetchAssetCollectionsWithType(AssetCollectionType type, AssetCollectionSubtype subtype, const FetchOptions& options = {});
    static FetchResult<AssetCollection> fetchAssetCollectionsWithLocalIdentifiers(const std::vector<std::string>& identifiers, const FetchOptions& options = {});
    // The user albums (type Album) that hold the asset.
    static FetchResult<AssetCollection> fetchAssetCollectionsContainingAsset(const PhotoAsset& asset, AssetCollectionType type, const FetchOptions& options = {});
    // The top level of the user's albums; this library has no folders, so these are
    // the user albums.
    static FetchResult<AssetCollection> fetchTopLevelUserCollections(const FetchOptions& options = {});

private:
    AssetCollection() = default;
};

} // namespace tov
