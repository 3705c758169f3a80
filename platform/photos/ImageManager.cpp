/*
 * Serves requests for pictures, image data and videos by first getting a local file path, then
 * turning that file into the result on background queues. withLocalFile answers straight from the
 * stored file or runs the timed steps of downloadStep for cloud items, and passes either a path or
 * an error to the request's own continuation. Picture requests then queue a job in m_pictureWork,
 * while data and video requests go on directly. A shared Request object ties the stages together:
 * its cancelled flag is tested between them and once more just before the handler runs.
 */
#include "platform/photos/ImageManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/PlayerItem.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/NewestFirstWork.h"
#include "platform/photos/internal/ThumbnailCache.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// A download reports its progress in this many even steps over the configured time.
constexpr int kDownloadSteps = 4;

// Used when a cloud item is asked for without network access; withLocalFile also sets inCloud in
// the info beside it.
Error inCloudError()
{
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::NetworkAccessRequired, "The item is in the cloud and network access was not allowed.");
}

// Carries the cloud library's own domain and code, unlike the other errors here, so a failed
// download can be told apart from a missing asset.
Error cloudDownloadError()
{
    return Error::make(kCloudPhotoLibraryErrorDomain, kCloudDownloadFailedCode, "The item could not be downloaded from the cloud.");
}

// Covers a library that no longer exists, a record gone before the file is looked up, and a record
// gone by the end of a download.
Error missingAssetError()
{
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "The asset is no longer in the photo library.");
}

} // namespace

// The pointer is allocated once and not deleted, so the manager is not torn down during static
// destruction while queued work may still use it. Initialisation of the local static is
// thread-safe.
std::shared_ptr<ImageManager> ImageManager::defaultManager()
{
    static auto* manager = new std::shared_ptr<ImageManager>(create());
    return *manager;
}

// The constructor is private, which rules out make_shared. Ownership by a shared_ptr is required,
// because the request methods call weak_from_this.
std::shared_ptr<ImageManager> ImageManager::create()
{
    return std::shared_ptr<ImageManager>(new ImageManager());
}

// The job queue and the poster state are held by shared_ptr so that closures can keep them without
// keeping the manager.
ImageManager::ImageManager()
    : m_pictureWork(NewestFirstWork::create(kPictureJobs))
    , m_posters(std::make_shared<PosterReads>())
{
}

// The two peaks are read one after the other, not as a single atomic snapshot.
ImageManager::WorkPeaks ImageManager::workPeaks() const
{
    return { m_pictureWork->peakRunning(), m_posters->peak.load() };
}

// The id comes from an atomic counter, so only the map insertion needs the lock. The map and the
// request's closures share one object, which is how a cancel by id reaches work already under way.
std::shared_ptr<ImageManager::Request> ImageManager::makeRequest()
{
    auto request = std::make_shared<Request>();
    request->id = m_nextRequestID++;
    std::lock_guard lock(m_mutex);
    m_requests[request->id] = request;
    return request;
}

// Drops only the map entry; closures still hold the Request. From then on a cancel for this id
// finds nothing and leaves the flag false.
void ImageManager::finish(ImageRequestID requestID)
{
    std::lock_guard lock(m_mutex);
    m_requests.erase(requestID);
}

// Sets the flag for the running stages to notice; it does not interrupt a decode or a timer. It
// takes m_mutex, so it must not be called with that lock held.
void ImageManager::cancelImageRequest(ImageRequestID requestID)
{
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(requestID);
    if (it == m_requests.end())
        return;
    it->second->cancelled = true;
    m_requests.erase(it);
}

// Scales by one factor to keep the proportions. For a 4000x3000 source and a 200x200 target the
// ratios are 0.05 and 0.067: fill takes the larger and gives 267x200, fit takes the smaller and
// gives 200x150.
Size ImageManager::targetPixelSize(Size source, Size target, ImageContentMode contentMode, ImageRequestResizeMode resizeMode)
{
    if (source.width <= 0 || source.height <= 0)
        return source;
    // kMaximumSize is -1 by -1, so it leaves through this test with the full source size.
    if (resizeMode == ImageRequestResizeMode::None || target.width <= 0 || target.height <= 0)
        return source;
    double scaleX = target.width / source.width;
    double scaleY = target.height / source.height;
    double factor = contentMode == ImageContentMode::AspectFill ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    // Prevents enlarging: a 400x300 source with an 800x800 target would get a factor of 2.67 for
    // fill, and stays at 400x300.
    factor = std::min(factor, 1.0);
    // Very long pictures could round down to nothing: 10000x10 fitted into 100x100 has a height of
    // 0.1, which becomes 1.
    return { std::max(1.0, std::round(source.width * factor)), std::max(1.0, std::round(source.height * factor)) };
}

// The continuation always gets the error twice on failure, as the path's error and in info, so
// later stages can deliver info unchanged.
void ImageManager::withLocalFile(const std::shared_ptr<PhotoLibrary>& library, const AssetRecord& record, bool networkAccessAllowed,
    const RequestProgressHandler& progress, const std::shared_ptr<Request>& request, FileHandler then)
{
    RequestInfo info;
    info.requestID = request->id;
    // The record passed in is the asset's snapshot and may be out of date, for example after an
    // earlier download. Only its identifier is used; the cloud state and path come from the
    // library's current record.
    auto current = library->currentRecord(record.localIdentifier);
    if (!current) {
        info.error = missingAssetError();
        // Even an immediate failure goes through a queue, so the continuation does not run inside
        // the caller's request call.
        DispatchQueue::global()->async([then, info] { then(*info.error, info); });
        return;
    }
    if (!current->cloudOnly) {
        std::string path = library->storedFilePath(*current);
        DispatchQueue::global()->async([then, path, info] { then(path, info); });
        return;
    }
    if (!networkAccessAllowed) {
        info.inCloud = true;
        info.error = inCloudError();
        DispatchQueue::global()->async([then, info] { then(*info.error, info); });
        return;
    }
    downloadStep(library, *current, progress, request, std::move(then), 0);
}

// Runs once per step and schedules the next. Step 0 only starts the timer; steps 1 to 4 report
// progress, and step 4 ends the download in success or failure.
void ImageManager::downloadStep(std::shared_ptr<PhotoLibrary> library, AssetRecord record, RequestProgressHandler progress,
    std::shared_ptr<Request> request, FileHandler then, int step)
{
    // A cancelled download stops here silently, and no further timer is set.
    if (request->cancelled)
        return;
    RequestInfo info;
    info.requestID = request->id;
    info.inCloud = true;
    const auto& configuration = library->configuration();
    if (step > 0) {
        double fraction = static_cast<double>(step) / kDownloadSteps;
        bool failing = step == kDownloadSteps && configuration.cloudDownloadsFail;
        std::optional<Error> error;
        if (failing)
            error = cloudDownloadError();
        if (progress) {
            bool stop = false;
            // Successful steps report 0.25, 0.5, 0.75 and 1. A failing download reports 0.75 a
            // second time at step 4, now with the error, so it does not claim completion.
            progress(failing ? fraction - 1.0 / kDownloadSteps : fraction, error, stop, info);
            if (stop) {
                // Stopping through the progress handler cancels the request.
                cancelImageRequest(request->id);
                return;
            }
        }
        if (failing) {
            info.error = error;
            DispatchQueue::global()->async([then, info] { then(*info.error, info); });
            return;
        }
        if (step == kDownloadSteps) {
            auto downloaded = library->completeDownload(record.localIdentifier);
            // Read again after completeDownload, because the path must come from the updated
            // record and the asset may have been deleted during the wait.
            auto current = library->currentRecord(record.localIdentifier);
            if (downloaded.isError() || !current) {
                info.error = downloaded.isError() ? downloaded.error() : missingAssetError();
                DispatchQueue::global()->async([then, info] { then(*info.error, info); });
                return;
            }
            // Cleared only on success, so a failed download still reaches the handler marked as
            // being in the cloud.
            info.inCloud = false;
            std::string path = library->storedFilePath(*current);
            DispatchQueue::global()->async([then, path, info] { then(path, info); });
            return;
        }
    }
    // The manager is held weakly as well, so a pending timer does not keep it alive; if it is
    // gone, the steps end.
    std::weak_ptr<ImageManager> weakSelf = weak_from_this();
    std::weak_ptr<PhotoLibrary> weakLibrary = library;
    // The timer holds the library weakly: a library closed meanwhile ends the download.
    library->callbackQueue()->after(configuration.cloudDownloadSeconds / kDownloadSteps,
        [weakSelf, weakLibrary, record, progress, request, then, step] {
            auto library = weakLibrary.lock();
            auto self = weakSelf.lock();
            if (library && self)
                self->downloadStep(library, record, progress, request, then, step + 1);
            // This reference may be the last one, and the task runs on the library's own callback
            // queue. It is therefore handed to releaseOffLibraryQueues and not dropped at the end
            // of the lambda.
            PhotoLibrary::releaseOffLibraryQueues(std::move(library));
        });
}

// Builds two closures: deliver brings results to the main queue, and picture does the decoding and
// scaling as a job. Neither holds the library or the manager strongly.
ImageRequestID ImageManager::requestImageForAsset(const PhotoAsset& asset, Size targetSize, ImageContentMode contentMode,
    const ImageRequestOptions& options, ImageResultHandler handler)
{
    auto request = makeRequest();
    auto library = asset.photoLibrary();
    std::weak_ptr<ImageManager> weakSelf = weak_from_this();
    auto deliver = [weakSelf, request, handler](std::shared_ptr<Image> image, RequestInfo info, bool last) {
        // The flag is tested on the main queue, so a cancel made there after the result was queued
        // still suppresses it. Only the last delivery unregisters the request, so it can still be
        // cancelled between the early and the final image.
        DispatchQueue::main()->async([weakSelf, request, handler, image, info, last] {
            if (request->cancelled)
                return;
            if (last) {
                if (auto self = weakSelf.lock())
                    self->finish(request->id);
            }
            if (handler)
                handler(image, info);
        });
    };
    if (!library) {
        RequestInfo info;
        info.requestID = request->id;
        info.error = missingAssetError();
        deliver(nullptr, info, true);
        return request->id;
    }
    // A snapshot: media type, dimensions and cache lookups below use this copy even if the library
    // changes meanwhile.
    AssetRecord record = asset.record();
    auto thumbnails = std::make_shared<ThumbnailCache>(library->thumbnailFolder());
    auto work = m_pictureWork;
    auto posters = m_posters;
    auto picture = [posters, record, targetSize, contentMode, options, request, deliver, thumbnails](ErrorOr<std::string> path, RequestInfo info) {
        // The job may have waited behind newer ones, so cancellation is checked again before any
        // decoding.
        if (request->cancelled)
            return;
        if (path.isError()) {
            deliver(nullptr, info, true);
            return;
        }
        if (record.mediaType == AssetMediaType::Audio) {
            info.error = Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "Audio has no picture.");
            deliver(nullptr, info, true);
            return;
        }
        Size finalSize = targetPixelSize({ double(record.pixelWidth), double(record.pixelHeight) }, targetSize, contentMode, options.resizeMode);
        std::shared_ptr<Image> thumbnail = thumbnails->cachedThumbnail(record);
        std::shared_ptr<Image> source;
        // A small copy that covers the final size in both directions saves decoding the original.
        // With a 400x300 thumbnail, a 200x150 result comes from it, while 600x450 needs the file.
        if (thumbnail && finalSize.width <= thumbnail->pixelSize().width && finalSize.height <= thumbnail->pixelSize().height) {
            source = thumbnail;
        } else {
            // A video's picture is its poster: its first frame, upright.
            auto original = record.mediaType == AssetMediaType::Video ? posters->read(*thumbnails, record, path.value()) : Image::fromFile(path.value());
            if (original.isError()) {
                info.error = original.releaseError();
                deliver(nullptr, info, true);
                return;
            }
            source = original.releaseValue();
            // The thumbnail is made anew when it is missing or its size no longer matches what
            // this source calls for. If that fails, only the early image is lost; the final one is
            // still made from source.
            if (!thumbnail || thumbnail->pixelSize() != ThumbnailCache::thumbnailSizeFor(source->pixelSize())) {
                auto made = thumbnails->thumbnail(record, source);
                thumbnail = made.isError() ? nullptr : made.releaseValue();
            }
        }
        if (options.deliveryMode == ImageRequestDeliveryMode::Opportunistic && thumbnail) {
            // The early image: a quarter of the final size, from the small copy.
            Size early { std::max(1.0, std::round(finalSize.width / 4)), std::max(1.0, std::round(finalSize.height / 4)) };
            // A final size of 200x150 gives an early image of 50x38. A scaling failure here is not
            // reported, as the final image follows.
            auto degraded = thumbnail->scaledTo(early, 1.0);
            if (!degraded.isError()) {
                RequestInfo degradedInfo = info;
                degradedInfo.degraded = true;
                deliver(degraded.releaseValue(), degradedInfo, false);
            }
        }
        auto scaled = source->scaledTo(finalSize, 1.0);
        if (scaled.isError()) {
            info.error = scaled.releaseError();
            deliver(nullptr, info, true);
            return;
        }
        // Queued after the early image from the same job, so the serial main queue hands them over
        // in that order.
        deliver(scaled.releaseValue(), info, true);
    };
    withLocalFile(library, record, options.networkAccessAllowed, options.progressHandler, request,
        [work, request, picture = std::move(picture)](ErrorOr<std::string> path, RequestInfo info) {
            if (request->cancelled)
                return;
            // Only the picture work joins the limited queue. Lookup and download happen before
            // this, so a slow download does not occupy one of the job slots.
            work->add([picture, path = std::move(path), info] { picture(path, info); });
        });
    return request->id;
}

// The cache is tried without the lock, so ready posters do not wait behind a decode.
ErrorOr<std::shared_ptr<Image>> ImageManager::PosterReads::read(ThumbnailCache& thumbnails, const AssetRecord& record, const std::string& path)
{
    // A kept poster is a JPEG read like any thumbnail: only a first frame still to be
    // decoded waits for the one decoder.
    if (auto kept = thumbnails.cachedPoster(record))
        return kept;
    std::lock_guard lock(mutex);
    // The count rises and falls inside the lock, which keeps it at 1 at most.
    const size_t alive = ++decoders;
    size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once peak is at least alive, and a higher
    // peak is not overwritten.
    while (alive > seen && !peak.compare_exchange_weak(seen, alive)) { }
    auto poster = thumbnails.poster(record, path);
    --decoders;
    return poster;
}

// Hands out the stored file's bytes as they are, with no decoding or scaling, and so does not use
// the picture queue. The orientation goes along because the bytes are not turned upright.
ImageRequestID ImageManager::requestImageDataAndOrientationForAsset(const PhotoAsset& asset, const ImageRequestOptions& options,
    ImageDataResultHandler handler)
{
    auto request = makeRequest();
    auto library = asset.photoLibrary();
    std::weak_ptr<ImageManager> weakSelf = weak_from_this();
    auto deliver = [weakSelf, request, handler](std::optional<std::vector<uint8_t>> data, std::string type, int orientation, RequestInfo info) {
        DispatchQueue::main()->async([weakSelf, request, handler, data = std::move(data), type, orientation, info] {
            if (request->cancelled)
                return;
            if (auto self = weakSelf.lock())
                self->finish(request->id);
            if (handler)
                handler(data, type, orientation, info);
        });
    };
    AssetRecord record = asset.record();
    if (!library || record.mediaType != AssetMediaType::Image) {
        RequestInfo info;
        info.requestID = request->id;
        info.error = library ? Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "Only photos have image data.") : missingAssetError();
        // Failures pass orientation 1, the EXIF code for upright, with an empty type.
        deliver(std::nullopt, "", 1, info);
        return request->id;
    }
    withLocalFile(library, record, options.networkAccessAllowed, options.progressHandler, request,
        [record, request, deliver](ErrorOr<std::string> path, RequestInfo info) {
            if (request->cancelled)
                return;
            if (path.isError()) {
                deliver(std::nullopt, "", 1, info);
                return;
            }
            // The whole file is read into memory on the global queue that withLocalFile uses for
            // its continuation.
            auto data = photos::readFile(path.value());
            if (data.isError()) {
                info.error = data.releaseError();
                deliver(std::nullopt, "", 1, info);
                return;
            }
            deliver(data.releaseValue(), record.uniformTypeIdentifier, static_cast<int>(record.orientation), info);
        });
    return request->id;
}

// The base of all three video requests. Results go to the library's callback queue, or to a global
// queue when there is no library left to supply one.
ImageRequestID ImageManager::requestAVAssetForVideo(const PhotoAsset& asset, const VideoRequestOptions& options, VideoResultHandler handler)
{
    auto request = makeRequest();
    auto library = asset.photoLibrary();
    std::weak_ptr<ImageManager> weakSelf = weak_from_this();
    // Held weakly: a task must not own the queue it runs on.
    std::weak_ptr<DispatchQueue> weakQueue = library ? library->callbackQueue() : DispatchQueue::global();
    auto deliver = [weakSelf, request, handler, weakQueue](std::shared_ptr<Asset> media, RequestInfo info) {
        auto queue = weakQueue.lock();
        if (!queue)
            return;
        queue->async([weakSelf, request, handler, media, info] {
            if (request->cancelled)
                return;
            if (auto self = weakSelf.lock())
                self->finish(request->id);
            if (handler)
                handler(media, info);
        });
    };
    AssetRecord record = asset.record();
    if (!library || record.mediaType != AssetMediaType::Video) {
        RequestInfo info;
        info.requestID = request->id;
        info.error = library ? Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "Only videos can be played.") : missingAssetError();
        deliver(nullptr, info);
        return request->id;
    }
    withLocalFile(library, record, options.networkAccessAllowed, options.progressHandler, request,
        [request, deliver](ErrorOr<std::string> path, RequestInfo info) {
            if (request->cancelled)
                return;
            if (path.isError()) {
                deliver(nullptr, info);
                return;
            }
            // The asset is passed on without calling load() here, so loading it is left to the
            // receiver.
            deliver(Asset::createWithURL(path.value()), info);
        });
    return request->id;
}

// Only wraps the handler; the id, cancellation, downloading and queue are those of
// requestAVAssetForVideo. The player item is created on the delivery queue, just before the
// handler is called.
ImageRequestID ImageManager::requestPlayerItemForVideo(const PhotoAsset& asset, const VideoRequestOptions& options, PlayerItemResultHandler handler)
{
    return requestAVAssetForVideo(asset, options, [handler = std::move(handler)](std::shared_ptr<Asset> media, const RequestInfo& info) {
        if (handler)
            handler(media ? PlayerItem::create(std::move(media)) : nullptr, info);
    });
}

// Works like the player item request. If the video was found but no session could be made for the
// preset, the handler gets null with no error in info, so callers must test the pointer as well.
ImageRequestID ImageManager::requestExportSessionForVideo(const PhotoAsset& asset, const VideoRequestOptions& options, const std::string& exportPreset,
    ExportSessionResultHandler handler)
{
    return requestAVAssetForVideo(asset, options, [exportPreset, handler = std::move(handler)](std::shared_ptr<Asset> media, const RequestInfo& info) {
        if (handler)
            handler(media ? AssetExportSession::create(std::move(media), exportPreset) : nullptr, info);
    });
}

} // namespace tov
