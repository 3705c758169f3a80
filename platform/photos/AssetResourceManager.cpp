/*
 * Copies an asset's stored file to a destination path. It looks the asset up again, sends a
 * request through a private ImageManager so that a cloud item is fetched first, then copies the
 * file from the library's storage. Every outcome passes through one finish step, which delivers
 * the completion asynchronously on a queue.
 */
#include "platform/photos/AssetResourceManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/internal/FileStore.h"

namespace tov {

std::shared_ptr<AssetResourceManager> AssetResourceManager::defaultManager()
{
    // The pointer is allocated once and never freed, so the manager is not destroyed during
    // process exit while requests may still be using it.
    static auto* manager = new std::shared_ptr<AssetResourceManager>(new AssetResourceManager());
    return *manager;
}

AssetResourceManager::AssetResourceManager()
    : m_requests(ImageManager::create())
{
}

void AssetResourceManager::writeDataForAssetResource(const AssetResource& resource, const std::string& destinationPath,
    const AssetResourceRequestOptions& options, std::function<void(std::optional<Error>)> completion)
{
    // Without a library the global queue stands in, so the not-found error can still be delivered.
    auto library = PhotoLibrary::sharedPhotoLibrary();
    // Held weakly: a task must not own the queue it runs on.
    std::weak_ptr<DispatchQueue> weakQueue = library ? library->callbackQueue() : DispatchQueue::global();
    auto finish = [weakQueue, completion](std::optional<Error> error) {
        auto queue = weakQueue.lock();
        // If the queue is gone by now, the completion is never called.
        if (!queue)
            return;
        queue->async([completion, error] {
            if (completion)
                completion(error);
        });
    };
    auto assets = PhotoAsset::fetchAssetsWithLocalIdentifiers({ resource.assetLocalIdentifier });
    if (!library || assets.empty()) {
        finish(Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "The asset is no longer in the photo library."));
        return;
    }
    // The stored file goes through the same path as a video request (cloud download
    // included), which hands back the local file once it is there.
    VideoRequestOptions fileOptions;
    fileOptions.networkAccessAllowed = options.networkAccessAllowed;
    if (options.progressHandler) {
        // The handler is copied into the closure because the options are only a reference and may
        // not outlive this call.
        auto progress = options.progressHandler;
        fileOptions.progressHandler = [progress](double value, const std::optional<Error>&, bool&, const RequestInfo&) { progress(value); };
    }
    auto record = assets[0]->record();
    std::weak_ptr<PhotoLibrary> weakLibrary = library;
    // Runs once the request has ended. The library is held weakly so that a pending request does
    // not keep it alive, and the record is read again because the asset may have been deleted or
    // changed in the meantime.
    auto copy = [weakLibrary, record, destinationPath, finish](const RequestInfo& info) {
        if (info.error) {
            finish(info.error);
            return;
        }
        auto library = weakLibrary.lock();
        auto current = library ? library->currentRecord(record.localIdentifier) : std::nullopt;
        if (!current) {
            PhotoLibrary::releaseOffLibraryQueues(std::move(library));
            finish(Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "The asset is no longer in the photo library."));
            return;
        }
        auto copied = photos::copyFileExclusive(library->storedFilePath(*current), destinationPath);
        // This may be the last strong reference, so it is handed over rather than dropped on the
        // current queue. That must come after the copy, which needs the library for the path.
        PhotoLibrary::releaseOffLibraryQueues(std::move(library));
        finish(copied.isError() ? std::optional<Error>(copied.error()) : std::nullopt);
    };
    if (record.mediaType == AssetMediaType::Video) {
        m_requests->requestAVAssetForVideo(*assets[0], fileOptions, [copy](std::shared_ptr<Asset>, const RequestInfo& info) { copy(info); });
        return;
    }
    ImageRequestOptions dataOptions;
    dataOptions.networkAccessAllowed = fileOptions.networkAccessAllowed;
    dataOptions.progressHandler = fileOptions.progressHandler;
    // The request serves to make the file available and report errors. The delivered bytes are
    // ignored, as the copy reads the stored file.
    dataOptions.version = ImageRequestVersion::Original;
    // Image data arrives on main; the copy itself is moved off it.
    m_requests->requestImageDataAndOrientationForAsset(*assets[0], dataOptions,
        [copy](std::optional<std::vector<uint8_t>>, const std::string&, int, const RequestInfo& info) {
            DispatchQueue::global()->async([copy, info] { copy(info); });
        });
}

} // namespace tov
