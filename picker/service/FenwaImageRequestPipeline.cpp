/*
 * Turns a photo asset into a library request and shapes the answer before the caller hears it.
 * Each request function refuses a null asset with kNoRequest and no completion, sets its options,
 * and hands the library a callback that passes on or reworks the result. The display path can
 * chain a second request, a full download, from inside the first one's callback. The class keeps
 * no state of its own: callbacks own copies of what they need, and a byte count shares one tally
 * between its callbacks.
 */
#include "picker/service/FenwaImageRequestPipeline.h"

#include "picker/service/FenwaAssetMediaRules.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/photos/ImageManager.h"

#include <mutex>
#include <utility>

tov::RequestProgressHandler FenwaImageRequestPipeline::progressOnMain(tov::RequestProgressHandler handler)
{
    // An empty handler stays empty, so the library is given none and nothing is queued on main.
    if (!handler)
        return nullptr;
    // The stop flag cannot travel back to the library's queue from main, so setting it
    // cancels the request instead.
    return [handler = std::move(handler)](double progress, const std::optional<tov::Error>& error, bool&, const tov::RequestInfo& info) {
        // error and info arrive by reference, so copies go into the block, which runs after the
        // library's call has returned.
        tov::dispatchAsyncMain([handler, progress, error, info] {
            bool stop = false;
            handler(progress, error, stop, info);
            if (stop)
                tov::ImageManager::defaultManager()->cancelImageRequest(info.requestID);
        });
    };
}

// Works in two steps. The local request answers first; when it brings no image, says the photo is
// in iCloud and the request allows network access, its callback starts the download and the
// completion hears from that instead. When neither step applies, for example a photo missing
// locally with network access off, the completion is not called.
tov::ImageRequestID FenwaImageRequestPipeline::requestDisplayImage(const AssetPointer& asset, const DisplayRequest& request,
    PhotoCompletion completion, tov::RequestProgressHandler progressHandler)
{
    if (!asset)
        return kNoRequest;
    tov::ImageRequestOptions options;
    options.resizeMode = tov::ImageRequestResizeMode::Fast;
    // The callback below relies on inCloud to learn that the photo is not on the device, so this
    // first request must not download by itself.
    options.networkAccessAllowed = false;
    // The callback keeps asset alive, since the download dereferences it after this function may
    // have returned.
    return tov::ImageManager::defaultManager()->requestImageForAsset(*asset, request.target, tov::ImageContentMode::AspectFill, options,
        [asset, request, completion = std::move(completion), progressHandler = std::move(progressHandler)](
            std::shared_ptr<tov::Image> image, const tov::RequestInfo& info) {
            if (image && !info.cancelled) {
                if (completion)
                    completion(request.fixUpright ? redrawUpright(image) : image, info, info.degraded);
                return;
            }
            // An image can only get this far when its request was cancelled, so it is dropped and
            // no download follows.
            if (image || !info.inCloud || !request.networkAccessAllowed)
                return;
            // Only in iCloud: download the full data, then size it like the local image.
            tov::ImageRequestOptions download;
            download.resizeMode = tov::ImageRequestResizeMode::Fast;
            download.networkAccessAllowed = true;
            download.progressHandler = progressOnMain(progressHandler);
            tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, download,
                [request, completion](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo& dataInfo) {
                    // Stays null when there is no data or it does not decode. The steps below skip
                    // a null image and the completion still gets it, which is how the caller
                    // learns that the download failed.
                    ImagePointer result;
                    if (data) {
                        if (auto decoded = tov::Image::fromData(*data); !decoded.isError())
                            result = decoded.releaseValue();
                    }
                    // Shrinking comes before the upright redraw, so that the redraw has fewer
                    // pixels to draw.
                    if (result && request.scaleDownloads)
                        result = scaleImageToSize(result, request.target);
                    if (result && request.fixUpright)
                        result = redrawUpright(result);
                    // Reported as final without consulting dataInfo.degraded.
                    if (completion)
                        completion(result, dataInfo, false);
                });
        });
}

// Passes each answer on unfiltered: missing data and cancelled requests reach the completion too,
// so the caller must check data and info. The requests for originals drop those answers instead.
tov::ImageRequestID FenwaImageRequestPipeline::requestImageData(const AssetPointer& asset, ImageDataCompletion completion,
    tov::RequestProgressHandler progressHandler)
{
    if (!asset)
        return kNoRequest;
    tov::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.resizeMode = tov::ImageRequestResizeMode::Fast;
    options.progressHandler = progressOnMain(std::move(progressHandler));
    return tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, options,
        [completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string& uti, int orientation,
            const tov::RequestInfo& info) {
            if (completion)
                completion(std::move(data), uti, orientation, info);
        });
}

tov::ImageRequestID FenwaImageRequestPipeline::requestOriginalPhoto(const AssetPointer& asset, bool fixUpright,
    tov::RequestProgressHandler progressHandler, PhotoCompletion completion)
{
    if (!asset)
        return kNoRequest;
    tov::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.resizeMode = tov::ImageRequestResizeMode::Fast;
    // Handed to the library as it is: it runs on the library's callback queue.
    options.progressHandler = std::move(progressHandler);
    return tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, options,
        [fixUpright, completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string&, int,
            const tov::RequestInfo& info) {
            // Cancellation is tested before decoding, so no work goes into a picture that is no
            // longer wanted.
            if (!data || info.cancelled)
                return;
            auto decoded = tov::Image::fromData(*data);
            if (decoded.isError())
                return;
            ImagePointer image = decoded.releaseValue();
            if (fixUpright)
                image = redrawUpright(image);
            // Unlike the iCloud path of requestDisplayImage, the degraded flag here comes from the
            // library.
            if (completion)
                completion(std::move(image), info, info.degraded);
        });
}

tov::ImageRequestID FenwaImageRequestPipeline::requestOriginalData(const AssetPointer& asset, tov::RequestProgressHandler progressHandler,
    OriginalDataCompletion completion)
{
    if (!asset)
        return kNoRequest;
    tov::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.progressHandler = std::move(progressHandler);
    options.deliveryMode = tov::ImageRequestDeliveryMode::HighQualityFormat;
    // A GIF is asked for in its original version, so the bytes are the stored animation rather
    // than a rendering of the asset's current state.
    if (FenwaAssetMediaRules::isGifAsset(*asset))
        options.version = tov::ImageRequestVersion::Original;
    return tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, options,
        [completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string&, int,
            const tov::RequestInfo& info) {
            // data is this callback's own parameter, so its buffer can be moved out to the
            // completion without copying the bytes.
            if (data && !info.cancelled && completion)
                completion(std::move(*data), info, false);
        });
}

// Adds the sizes up as the answers come in and reports from whichever answer is last. With a
// 1000-byte photo, a video and a null model, expected is 3: the null model and the video add 0,
// the photo adds 1000, and the third answer reports the text for 1000. The completion can run
// before this function returns, as it does for an empty list or one made up of null models.
void FenwaImageRequestPipeline::countBytes(const AssetModels& models, std::function<void(std::string totalBytes)> completion)
{
    if (models.empty()) {
        if (completion)
            completion("0B");
        return;
    }
    // The answers may come on different threads, so the running total is locked.
    struct Tally {
        std::mutex mutex;
        // Guarded by mutex.
        int64_t totalBytes { 0 };
        size_t answers { 0 };
    };
    auto tally = std::make_shared<Tally>();
    // Null models and videos count too, so each model owes one answer; a path that skipped it
    // would leave the total unreported.
    const size_t expected = models.size();
    // Copies of answer all point at this one completion, instead of each copying the function and
    // what it captured.
    auto shared = std::make_shared<std::function<void(std::string)>>(std::move(completion));

    auto answer = [tally, expected, shared](int64_t bytes) {
        // Both are set under the lock and used after it is released, so the completion can take
        // its time without holding up other answers. Only one answer sees the count reach
        // expected.
        bool last = false;
        int64_t total = 0;
        {
            std::lock_guard lock(tally->mutex);
            tally->totalBytes += bytes;
            last = ++tally->answers == expected;
            total = tally->totalBytes;
        }
        if (last && *shared)
            (*shared)(FenwaAssetMediaRules::byteCountText(total));
    };

    for (const auto& model : models) {
        if (!model || !model->asset) {
            // Answered here on the calling thread, since no request will answer for this model.
            answer(0);
            continue;
        }
        tov::ImageRequestOptions options;
        options.resizeMode = tov::ImageRequestResizeMode::Fast;
        options.networkAccessAllowed = true;
        if (model->type == FenwaAssetModelMediaType::PhotoGif)
            options.version = tov::ImageRequestVersion::Original;
        const bool isVideoModel = model->type == FenwaAssetModelMediaType::Video;
        tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*model->asset, options,
            [answer, isVideoModel](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo&) {
                // A video is still requested but adds 0 whatever comes back, and so does a request
                // without data; both must answer to move the count on.
                answer(isVideoModel || !data ? 0 : static_cast<int64_t>(data->size()));
            });
    }
}

FenwaImageRequestPipeline::ImagePointer FenwaImageRequestPipeline::scaleImageToSize(const ImagePointer& image, tov::Size size)
{
    // Only widths are compared, and the test is strict: a target 300 wide shrinks a 4000-wide
    // image, while an image 300 wide or less comes back as the same object.
    if (!image || !(size.width < image->size().width))
        return image;
    auto scaled = image->scaledTo(size, 1.0);
    // When scaling fails the caller gets the image at its own size, so a failure costs memory but
    // not the picture.
    if (scaled.isError()) {
        tov::logLine("ZKOSFenwaImageIccpManager: could not scale an image: " + scaled.error().toString());
        return image;
    }
    return scaled.releaseValue();
}

FenwaImageRequestPipeline::ImagePointer FenwaImageRequestPipeline::redrawUpright(const ImagePointer& image)
{
    // Null comes back as null, so a caller can pass a result through without testing it first.
    if (!image || image->orientation() == tov::ImageOrientation::Up)
        return image;
    // The graphics layer's orientation transform draws the stored pixels upright into
    // a new bitmap of the upright size at the same scale.
    return image->normalized();
}
