#pragma once

// Turns library assets into images, image data and playable media assets. Every
// request gets an id and completes exactly once (an opportunistic image twice:
// degraded, then final) unless it is cancelled, after which it never completes.
// Images and image data are delivered on the main queue; videos and download
// progress on the library's callback queue. Work runs on global queues; pictures are
// made a few at a time, the newest request first, and a video's first frame is read
// by one decoder at a time, however many cells ask at once. Items kept
// only in the cloud fail with the in-cloud marker unless network access is allowed,
// in which case they are "downloaded" first. One default manager per process.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/photos/ImageRequestOptions.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"
#include "platform/photos/VideoRequestOptions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class Asset;
class AssetExportSession;
class Image;
class NewestFirstWork;
class PhotoLibrary;
class PlayerItem;
class ThumbnailCache;

class ImageManager : public std::enable_shared_from_this<ImageManager> {
public:
    using ImageResultHandler = std::function<void(std::shared_ptr<Image> image, const RequestInfo& info)>;
    // data is empty (nullopt) for a video or a failure; orientation is the EXIF code.
    using ImageDataResultHandler = std::function<void(std::optional<std::vector<uint8_t>> data, const std::string& dataUTI, int orientation, const RequestInfo& info)>;
    using VideoResultHandler = std::function<void(std::shared_ptr<Asset> asset, const RequestInfo& info)>;
    using PlayerItemResultHandler = std::function<void(std::shared_ptr<PlayerItem> playerItem, const RequestInfo& info)>;
    using ExportSessionResultHandler = std::function<void(std::shared_ptr<AssetExportSession> exportSession, const RequestInfo& info)>;

    // Asks for the full-size image.
    static constexpr Size kMaximumSize { -1, -1 };

    static std::shared_ptr<ImageManager> defaultManager();
    static std::shared_ptr<ImageManager> create();

    // targetSize in pixels. Aspect fill covers it, aspect fit fits inside it; the
    // image is never enlarged past the asset's own size.
    ImageRequestID requestImageForAsset(const PhotoAsset& asset, Size targetSize, ImageContentMode contentMode,
        const ImageRequestOptions& options, ImageResultHandler handler);
    ImageRequestID requestImageDataAndOrientationForAsset(const PhotoAsset& asset, const ImageRequestOptions& options,
        ImageDataResultHandler handler);
    // A media asset over the stored file (this library keeps no edits, so the current
    // and original versions are the same file).
    ImageRequestID requestAVAssetForVideo(const PhotoAsset& asset, const VideoRequestOptions& options, VideoResultHandler handler);
    // A player item over that media asset, answered like requestAVAssetForVideo (null,
    // with the error in the info, when the video cannot be had).
    ImageRequestID requestPlayerItemForVideo(const PhotoAsset& asset, const VideoRequestOptions& options, PlayerItemResultHandler handler);
    // An export session with the preset over that media asset; null when the video
    // cannot be had (error in the info) or the preset does not suit it.
    ImageRequestID requestExportSessionForVideo(const PhotoAsset& asset, const VideoRequestOptions& options, const std::string& exportPreset,
        ExportSessionResultHandler handler);
    // Unknown or finished ids are ignored.
    void cancelImageRequest(ImageRequestID requestID);

    // The pixel size an image request delivers for a source of sourcePixels.
    static Size targetPixelSize(Size sourcePixels, Size targetSize, ImageContentMode contentMode, ImageRequestResizeMode resizeMode);

    // Picture jobs (decoding and scaling) that run at once.
    static constexpr size_t kPictureJobs = 2;
    // The most picture jobs, and video decoders reading a first frame, ever alive at once.
    struct WorkPeaks {
        size_t pictureJobs { 0 };
        size_t posterDecoders { 0 };
    };
    WorkPeaks workPeaks() const;

private:
    struct Request {
        ImageRequestID id { kInvalidImageRequestID };
        std::atomic<bool> cancelled { false };
    };
    using FileHandler = std::function<void(ErrorOr<std::string> path, RequestInfo info)>;

    ImageManager();
    std::shared_ptr<Request> makeRequest();
    void finish(ImageRequestID requestID);
    // Calls then with the stored file's path on a global queue, after a simulated
    // download when the asset is in the cloud only.
    void withLocalFile(const std::shared_ptr<PhotoLibrary>& library, const AssetRecord& record, bool networkAccessAllowed,
        const RequestProgressHandler& progress, const std::shared_ptr<Request>& request, FileHandler then);
    void downloadStep(std::shared_ptr<PhotoLibrary> library, AssetRecord record, RequestProgressHandler progress,
        std::shared_ptr<Request> request, FileHandler then, int step);

    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::map<ImageRequestID, std::shared_ptr<Request>> m_requests;
    std::atomic<ImageRequestID> m_nextRequestID { 1 };
    std::shared_ptr<NewestFirstWork> m_pictureWork;
    // A video decoder holds frames in flight and a full-size picture: one at a time
    // keeps a grid of videos from holding one per cell. Shared with the jobs.
    struct PosterReads {
        ErrorOr<std::shared_ptr<Image>> read(ThumbnailCache& thumbnails, const AssetRecord& record, const std::string& path);
        std::mutex mutex;
        std::atomic<size_t> decoders { 0 };
        std::atomic<size_t> peak { 0 };
    };
    std::shared_ptr<PosterReads> m_posters;
};

} // namespace tov
