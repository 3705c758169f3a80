#pragma once

// The picker's questions to the photo library: the fetch options its media-type filter
// and the user's sort make, the camera roll, every album worth showing (the camera
// roll first, after the app's own album; empty, hidden and deleted ones and those the
// delegate refuses left out), and the assets of a fetch result as a filter allows.
// A query is a plain value made once per listing; it runs synchronously on the
// caller's thread.

#include "picker/service/FenwaAssetFilter.h"
#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FenwaAlbumQuery {
public:
    using AlbumModels = std::vector<std::shared_ptr<ZKOSFenwaAlbumIccpModel>>;
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;

    // The user's sort choices, as the grid stores them.
    static constexpr int64_t kSortByCreationDate = 0;
    static constexpr int64_t kSortByModificationDate = 1;
    static constexpr int64_t kSortBySize = 2;

    struct Sort {
        // The old fixed order: no sort descriptors at all, the library's own order.
        bool byModificationDateAscending { false };
        int64_t assetSort { kSortByCreationDate };
        bool ascending { false };
    };

    // Only images without videos allowed, only videos without images; sorted as chosen
    // (by size = by duration, then pixel width, then pixel height).
    static tov::FetchOptions fetchOptions(bool allowPickingVideo, bool allowPickingImage, const Sort& sort);

    tov::FetchOptions options;
    // Decides which smart album is the camera roll.
    std::string systemVersion;
    std::shared_ptr<FenwaImagePickerControllerDelegate> delegate;
    // Listed first, before the camera roll, when not empty.
    std::string appAlbumName;

    // The camera roll, or null when the library has none with assets.
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> cameraRoll(bool needFetchAssets) const;
    // The camera roll's title, collection, options and estimated count, without listing
    // its assets (no result: whoever shows it lists it once, where it likes).
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> cameraRollUnlisted() const;
    AlbumModels allAlbums(bool needFetchAssets) const;

    static std::shared_ptr<ZKOSFenwaAlbumIccpModel> albumModel(tov::FetchResult<tov::PhotoAsset> result,
        std::shared_ptr<const tov::AssetCollection> collection, bool isCameraRoll, bool needFetchAssets,
        const tov::FetchOptions& options);
    // In fetch-result order.
    static AssetModels assetsIn(const tov::FetchResult<tov::PhotoAsset>& result, const FenwaAssetFilter& filter);

private:
    std::shared_ptr<const tov::AssetCollection> cameraRollCollection() const;
};
