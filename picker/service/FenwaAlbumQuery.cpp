/*
 * Turns the picker's settings into photo-library fetches and wraps the results in album and asset
 * models. The camera roll is found by its subtype for the given system version, and can be
 * returned listed or with only its estimate. Listing all albums walks several collection lists,
 * drops the unwanted ones and puts the camera roll and the app's album in front. Both listing
 * paths end in albumModel, which keeps the fetch options with the result.
 */
#include "picker/service/FenwaAlbumQuery.h"

#include "picker/service/FenwaAssetMediaRules.h"

#include <utility>

// With both kinds allowed no media type is set and the fetch is unrestricted. With neither allowed
// the second assignment wins, leaving Video.
tov::FetchOptions FenwaAlbumQuery::fetchOptions(bool allowPickingVideo, bool allowPickingImage, const Sort& sort)
{
    tov::FetchOptions options;
    if (!allowPickingVideo)
        options.mediaType = tov::AssetMediaType::Image;
    if (!allowPickingImage)
        options.mediaType = tov::AssetMediaType::Video;
    // Returning before the switch leaves the descriptors empty, so assetSort and ascending have no
    // effect in this mode.
    if (sort.byModificationDateAscending)
        return options;
    const bool ascending = sort.ascending;
    switch (sort.assetSort) {
    case kSortByCreationDate:
        options.sortDescriptors = { { tov::AssetSortKey::CreationDate, ascending } };
        break;
    case kSortByModificationDate:
        options.sortDescriptors = { { tov::AssetSortKey::ModificationDate, ascending } };
        break;
    case kSortBySize:
        // Later keys only break ties: ascending, two assets of equal duration with widths 1280 and
        // 1920 come in that order, and height matters only if the widths match too.
        options.sortDescriptors = { { tov::AssetSortKey::Duration, ascending }, { tov::AssetSortKey::PixelWidth, ascending },
            { tov::AssetSortKey::PixelHeight, ascending } };
        break;
    // An unknown stored value falls back to the library's own order.
    default:
        break;
    }
    return options;
}

std::shared_ptr<const tov::AssetCollection> FenwaAlbumQuery::cameraRollCollection() const
{
    const auto smartAlbums = tov::AssetCollection::fetchAssetCollectionsWithType(tov::AssetCollectionType::SmartAlbum,
        tov::AssetCollectionSubtype::Any);
    for (const auto& collection : smartAlbums) {
        // Only an estimate of exactly 0 rules an album out. The first match wins.
        if (collection && collection->estimatedAssetCount != 0 && FenwaAssetMediaRules::isCameraRollAlbum(*collection, systemVersion))
            return collection;
    }
    return nullptr;
}

std::shared_ptr<ZKOSFenwaAlbumIccpModel> FenwaAlbumQuery::cameraRoll(bool needFetchAssets) const
{
    auto collection = cameraRollCollection();
    if (!collection)
        return nullptr;
    auto result = tov::PhotoAsset::fetchAssetsInAssetCollection(*collection, options);
    return albumModel(std::move(result), collection, true, needFetchAssets, options);
}

std::shared_ptr<ZKOSFenwaAlbumIccpModel> FenwaAlbumQuery::cameraRollUnlisted() const
{
    auto collection = cameraRollCollection();
    if (!collection)
        return nullptr;
    auto model = ZKOSFenwaAlbumIccpModel::create();
    // Title and count must be read before the pointer is moved into the model below.
    model->name = collection->localizedTitle;
    // This estimate comes from the collection itself and takes no account of the media type in
    // options, so it can differ from the count cameraRoll gives.
    model->count = static_cast<int64_t>(collection->estimatedAssetCount);
    model->collection = std::move(collection);
    model->options = options;
    model->isCameraRoll = true;
    return model;
}

FenwaAlbumQuery::AlbumModels FenwaAlbumQuery::allAlbums(bool needFetchAssets) const
{
    using tov::AssetCollection;
    using tov::AssetCollectionSubtype;
    using tov::AssetCollectionType;
    // The order of these lists decides the order of ordinary albums, and also which front
    // insertion happens last.
    const tov::FetchResult<AssetCollection> lists[] = {
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::AlbumMyPhotoStream),
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::Any),
        AssetCollection::fetchTopLevelUserCollections(),
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::AlbumSyncedAlbum),
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::AlbumCloudShared),
    };

    AlbumModels albums;
    for (const auto& list : lists) {
        for (const auto& collection : list) {
            if (!collection)
                continue;
            const bool isCameraRoll = FenwaAssetMediaRules::isCameraRollAlbum(*collection, systemVersion);
            // The cheap estimate spares a fetch for empty albums. The camera roll stays even when
            // empty.
            if (collection->estimatedAssetCount == 0 && !isCameraRoll)
                continue;
            auto result = tov::PhotoAsset::fetchAssetsInAssetCollection(*collection, options);
            // An album with assets can still come back empty here, for example one holding only
            // photos when the options ask for videos.
            if (result.empty() && !isCameraRoll)
                continue;
            if (delegate) {
                // Only an explicit false drops the album; nullopt keeps it. The hidden and deleted
                // albums are sorted out further down, so the delegate is asked about those as
                // well.
                if (auto allowed = delegate->isAlbumCanSelectResult(collection->localizedTitle, result); allowed && !*allowed)
                    continue;
            }
            const auto subtype = collection->assetCollectionSubtype;
            if (subtype == AssetCollectionSubtype::SmartAlbumAllHidden || subtype == AssetCollectionSubtype::SmartAlbumRecentlyDeleted)
                continue;

            // The title must match exactly. The check for an empty name keeps untitled albums from
            // counting as the app's own when no name is set.
            const bool isAppAlbum = !isCameraRoll && !appAlbumName.empty() && collection->localizedTitle == appAlbumName;
            auto model = albumModel(std::move(result), collection, isCameraRoll, needFetchAssets, options);
            if (isCameraRoll || isAppAlbum)
                albums.insert(albums.begin(), std::move(model));
            else
                albums.push_back(std::move(model));
        }
    }
    return albums;
}

std::shared_ptr<ZKOSFenwaAlbumIccpModel> FenwaAlbumQuery::albumModel(tov::FetchResult<tov::PhotoAsset> result,
    std::shared_ptr<const tov::AssetCollection> collection, bool isCameraRoll, bool needFetchAssets, const tov::FetchOptions& options)
{
    auto model = ZKOSFenwaAlbumIccpModel::create();
    // Counted first, because the result is moved away on the next line.
    const auto count = static_cast<int64_t>(result.count());
    model->setResultNeedFetchAssets(std::move(result), needFetchAssets);
    model->name = collection ? collection->localizedTitle : std::string();
    model->collection = std::move(collection);
    model->options = options;
    model->isCameraRoll = isCameraRoll;
    // Set after the result is handed over, so the model ends with the fetched count whatever that
    // call did to it.
    model->count = count;
    return model;
}

FenwaAlbumQuery::AssetModels FenwaAlbumQuery::assetsIn(const tov::FetchResult<tov::PhotoAsset>& result, const FenwaAssetFilter& filter)
{
    AssetModels models;
    models.reserve(result.count());
    for (const auto& asset : result) {
        // Assets the filter refuses leave no gap, so an index into the models need not match one
        // into the fetch result.
        if (auto model = filter.modelForAsset(asset))
            models.push_back(std::move(model));
    }
    return models;
}
