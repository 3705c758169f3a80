/*
 * Builds album snapshots and turns the static fetches into calls to the shared library's
 * fetchCollections, each filling in a different filter. When there is no shared library, every
 * fetch returns an empty result.
 */
#include "platform/photos/AssetCollection.h"

#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoLibrary.h"

namespace tov {

// The constructor is private, which rules out make_shared. The fields are filled through a mutable
// pointer that becomes pointer-to-const on return.
std::shared_ptr<const AssetCollection> AssetCollection::create(std::string localIdentifier, AssetCollectionType type,
    AssetCollectionSubtype subtype, std::string title, size_t estimatedAssetCount)
{
    auto collection = std::shared_ptr<AssetCollection>(new AssetCollection());
    collection->localIdentifier = std::move(localIdentifier);
    collection->assetCollectionType = type;
    collection->assetCollectionSubtype = subtype;
    collection->localizedTitle = std::move(title);
    collection->estimatedAssetCount = estimatedAssetCount;
    return collection;
}

FetchResult<AssetCollection> AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType type, AssetCollectionSubtype subtype, const FetchOptions& options)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    if (!library)
        return {};
    return library->fetchCollections(type, subtype, options, {}, std::nullopt);
}

FetchResult<AssetCollection> AssetCollection::fetchAssetCollectionsWithLocalIdentifiers(const std::vector<std::string>& identifiers, const FetchOptions& options)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    // An empty list must stop here: the fetch by type also passes an empty identifier list, so
    // passing one on could not mean "match nothing".
    if (!library || identifiers.empty())
        return {};
    return library->fetchCollections(std::nullopt, AssetCollectionSubtype::Any, options, identifiers, std::nullopt);
}

FetchResult<AssetCollection> AssetCollection::fetchAssetCollectionsContainingAsset(const PhotoAsset& asset, AssetCollectionType type, const FetchOptions& options)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    // Any type other than Album gives an empty result without asking the library.
    if (!library || type != AssetCollectionType::Album)
        return {};
    return library->fetchCollections(type, AssetCollectionSubtype::Any, options, {}, asset.localIdentifier);
}

FetchResult<AssetCollection> AssetCollection::fetchTopLevelUserCollections(const FetchOptions& options)
{
    return fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::Any, options);
}

} // namespace tov
