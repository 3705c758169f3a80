#pragma once

// What kind of media an asset is and how its numbers read in the picker: photo, GIF
// (by its file name), video or audio; a video's duration as "m:ss"; a byte count as
// "B", "K" or "M"; which smart album is the camera roll on a system version. Pure
// rules, any thread.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <string>

class FenwaAssetMediaRules {
public:
    static FenwaAssetModelMediaType mediaTypeOf(const tov::PhotoAsset& asset);
    // A GIF by its original file name, whatever the case of the extension.
    static bool isGifAsset(const tov::PhotoAsset& asset);
    static bool isVideo(const tov::PhotoAsset& asset);

    // The whole seconds shown for a duration: rounded to nearest, an exact half to even;
    // 0 for a duration that is not a number.
    static int64_t roundedDurationSeconds(double seconds);
    // "0:07", "0:42", "1:05", "75:00".
    static std::string durationText(int64_t seconds);
    // "0B", "1023B", "1K", "102K", "0.1M".
    static std::string byteCountText(int64_t dataLength);

    // Subtype of the camera roll for a system version text: 206 for 8.0.0 to 8.0.2, else 209.
    static tov::AssetCollectionSubtype cameraRollSubtypeForSystemVersion(const std::string& version);
    static bool isCameraRollAlbum(const tov::AssetCollection& collection, const std::string& systemVersion);

    // A model with the asset's media type and, for a video, its duration text.
    static std::shared_ptr<ZKOSFenwaAssetIccpModel> modelForAsset(const std::shared_ptr<const tov::PhotoAsset>& asset);
};
