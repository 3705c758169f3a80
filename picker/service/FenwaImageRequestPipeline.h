#pragma once

// The picker's image requests to the photo library: display images at a target size
// (fast and local first; a photo only in iCloud downloaded in full and sized like the
// local one), image data, original photos and original data (a GIF's original
// version), and the byte count of a set of models. Images come back upright when
// asked, and a downloaded image is shrunk to the target unless scaling is off.
//
// Threads: any caller's. Completions run where the photo library delivers them (the
// main queue); progress handlers marked so are moved to the main queue, where setting
// their stop flag cancels the request.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/photos/ImageRequestOptions.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FenwaImageRequestPipeline {
public:
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;
    using PhotoCompletion = std::function<void(ImagePointer photo, const tov::RequestInfo& info, bool isDegraded)>;
    using ImageDataCompletion = std::function<void(std::optional<std::vector<uint8_t>> data, const std::string& dataUTI,
        int orientation, const tov::RequestInfo& info)>;
    using OriginalDataCompletion = std::function<void(std::vector<uint8_t> data, const tov::RequestInfo& info, bool isDegraded)>;

    // The request identifier answered when no request was made.
    static constexpr tov::ImageRequestID kNoRequest = -1;

    // How a display image is made.
    struct DisplayRequest {
        tov::Size target;
        bool fixUpright { false };
        // Off: a downloaded image comes back at its own size.
        bool scaleDownloads { true };
        bool networkAccessAllowed { true };
    };

    // The completion may run twice (degraded, then final); the iCloud path always
    // completes once, with no image when the download failed.
    static tov::ImageRequestID requestDisplayImage(const AssetPointer& asset, const DisplayRequest& request,
        PhotoCompletion completion, tov::RequestProgressHandler progressHandler);
    // With network access; progress on main.
    static tov::ImageRequestID requestImageData(const AssetPointer& asset, ImageDataCompletion completion,
        tov::RequestProgressHandler progressHandler);
    // The whole photo decoded, with network access; progress on the library's queue. No
    // completion for a cancelled request or data that does not decode.
    static tov::ImageRequestID requestOriginalPhoto(const AssetPointer& asset, bool fixUpright,
        tov::RequestProgressHandler progressHandler, PhotoCompletion completion);
    // The best-quality data; no completion for a cancelled or failed request.
    static tov::ImageRequestID requestOriginalData(const AssetPointer& asset, tov::RequestProgressHandler progressHandler,
        OriginalDataCompletion completion);
    // The total of the models' data as byteCountText, once every request has answered;
    // videos and failed requests count nothing.
    static void countBytes(const AssetModels& models, std::function<void(std::string totalBytes)> completion);

    // A progress handler that runs on the main queue; its stop flag cancels the request.
    static tov::RequestProgressHandler progressOnMain(tov::RequestProgressHandler handler);

    // The image drawn at exactly size (scale 1) when size is narrower than the image; else the same image.
    static ImagePointer scaleImageToSize(const ImagePointer& image, tov::Size size);
    // The image redrawn upright when it is not up; else the same image.
    static ImagePointer redrawUpright(const ImagePointer& image);
};
