#pragma once

// One photo-library asset as the picker's grid, cells and previews show it: the asset,
// whether it is selected, its media type, its duration text, whether loading it from
// iCloud failed, and its file size once a cell has read it. Made by the photo-library
// service (on whatever queue lists the assets), then shared by the grid and the
// picker's selection and read and written on the main thread only.

#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <string>

// The picker's media type codes.
enum class FenwaAssetModelMediaType : uint64_t {
    Photo = 0,
    LivePhoto = 1, // never produced by the service
    PhotoGif = 2,
    Video = 3,
    Audio = 4,
};

class ZKOSFenwaAssetIccpModel {
public:
    static std::shared_ptr<ZKOSFenwaAssetIccpModel> modelWithAssetType(std::shared_ptr<const tov::PhotoAsset> asset,
        FenwaAssetModelMediaType type);
    static std::shared_ptr<ZKOSFenwaAssetIccpModel> modelWithAssetTypeTimeLength(std::shared_ptr<const tov::PhotoAsset> asset,
        FenwaAssetModelMediaType type, std::string timeLength);

    std::shared_ptr<const tov::PhotoAsset> asset;
    bool isSelected { false };
    FenwaAssetModelMediaType type { FenwaAssetModelMediaType::Photo };
    // "m:ss" for a video; "0:00" for every other type when made by the service.
    std::string timeLength;
    bool iCloudFailed { false };
    // The size of the asset's first resource; -1 until a cell has read it.
    int64_t filesizeInBytes { -1 };
};
