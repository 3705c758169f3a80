/*
 * Builds asset snapshots from index records and turns the static fetches into AssetQuery values
 * for the shared library. The fetches end in PhotoLibrary::fetchAssets, which checks access and
 * calls create for the rows it reads. With no shared library they return an empty result, just as
 * when nothing matches.
 */
#include "platform/photos/PhotoAsset.h"

#include "platform/photos/AssetCollection.h"
#include "platform/photos/PhotoLibrary.h"

namespace tov {

std::shared_ptr<const PhotoAsset> PhotoAsset::create(AssetRecord record, std::weak_ptr<PhotoLibrary> library)
{
    // The constructor is private, so std::make_shared cannot be used. The object is filled in
    // while non-const and handed out as const.
    auto asset = std::shared_ptr<PhotoAsset>(new PhotoAsset());
    asset->localIdentifier = record.localIdentifier;
    asset->mediaType = record.mediaType;
    asset->mediaSubtypes = record.mediaSubtypes;
    asset->pixelWidth = record.pixelWidth;
    asset->pixelHeight = record.pixelHeight;
    asset->duration = record.duration;
    asset->creationDate = record.creationDate;
    asset->modificationDate = record.modificationDate;
    asset->location = record.location;
    asset->favorite = record.favorite;
    asset->hidden = record.hidden;
    // Moved last, because the public fields above are copied out of the record.
    asset->m_record = std::move(record);
    asset->m_library = std::move(library);
    return asset;
}

std::string PhotoAsset::valueForKey(const std::string& key) const
{
    if (key == "filename")
        return m_record.originalFilename;
    return "";
}

FetchResult<PhotoAsset> PhotoAsset::fetchAssetsWithOptions(const FetchOptions& options)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    if (!library)
        return {};
    AssetQuery query;
    query.options = options;
    return library->fetchAssets(std::move(query));
}

FetchResult<PhotoAsset> PhotoAsset::fetchAssetsWithMediaType(AssetMediaType mediaType, const FetchOptions& options)
{
    FetchOptions typed = options;
    // Replaces a media type already set in the caller's options; the rest of them stay.
    typed.mediaType = mediaType;
    return fetchAssetsWithOptions(typed);
}

FetchResult<PhotoAsset> PhotoAsset::fetchAssetsInAssetCollection(const AssetCollection& collection, const FetchOptions& options)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    if (!library)
        return {};
    AssetQuery query;
    query.options = options;
    // A smart album is queried by its subtype, any other collection by its identifier.
    if (collection.assetCollectionType == AssetCollectionType::SmartAlbum) {
        query.scope = AssetQuery::Scope::SmartAlbum;
        query.smartAlbum = collection.assetCollectionSubtype;
    } else {
        query.scope = AssetQuery::Scope::UserAlbum;
        query.albumIdentifier = collection.localIdentifier;
    }
    return library->fetchAssets(std::move(query));
}

FetchResult<PhotoAsset> PhotoAsset::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers, const FetchOptions& options)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    if (!library)
        return {};
    AssetQuery query;
    // With this scope and no sort descriptors, PhotoLibrary::fetchAssets puts the result in the
    // order of the identifiers.
    query.scope = AssetQuery::Scope::Identifiers;
    query.identifiers = identifiers;
    query.options = options;
    return library->fetchAssets(std::move(query));
}

} // namespace tov
