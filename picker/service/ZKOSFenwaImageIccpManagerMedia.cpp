// The service's second half: display images and thumbnails, image data and original
// photos with iCloud download, byte counts, image utilities, video rotation, the
// export file name and saving into the library.

#include "picker/service/ZKOSFenwaImageIccpManager.h"

#include "picker/service/internal/FenwaVideoRotation.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace {

// The poster of an album is drawn at this width (points).
constexpr double kPosterWidth = 80;
// Panoramas wider than this aspect are asked at their full aspect; strips taller than
// the inverse are asked at half width, so neither comes back a sliver.
constexpr double kWideAspect = 1.8;
// 0.2 is five times as tall as wide. The inverse of kWideAspect would be about 0.56, so ordinary
// portrait photos (0.75, 0.56) keep their full width.
constexpr double kTallAspect = 0.2;
// A tenth of a mebibyte, rounded up: from here on sizes read in M.
constexpr int64_t kMegabyteTextThreshold = 104858;
// How often a new asset is looked for after a save, and how long apart.
constexpr int kSaveLookupRetries = 10;
// With ten retries this gives up to eleven lookups, spread over about five seconds of waiting.
constexpr double kSaveLookupInterval = 0.5;

using Manager = ZKOSFenwaImageIccpManager;

// Runs a progress handler on the main queue. Its stop flag cannot travel back to the
// library's queue from there, so setting it cancels the request instead.
tov::RequestProgressHandler progressOnMain(tov::RequestProgressHandler handler)
{
    // An empty handler stays empty. Wrapped, it would look like a real one to the library and
    // throw std::bad_function_call when called on the main queue.
    if (!handler)
        return nullptr;
    // The error and info arrive as references that may be gone when the main queue gets there, so
    // the inner block copies them. The library's own stop flag is left untouched.
    return [handler = std::move(handler)](double progress, const std::optional<tov::Error>& error, bool&, const tov::RequestInfo& info) {
        tov::dispatchAsyncMain([handler, progress, error, info] {
            bool stop = false;
            handler(progress, error, stop, info);
            if (stop)
                tov::ImageManager::defaultManager()->cancelImageRequest(info.requestID);
        });
    };
}

// Turns a formatting error into an empty string, for texts where the caller has no way to report
// one.
std::string formatOrEmpty(tov::ErrorOr<std::string> text)
{
    return text.isError() ? std::string() : text.releaseValue();
}

}

// MARK: Display images

tov::Size ZKOSFenwaImageIccpManager::targetSizeForPhotoWidth(double photoWidth, int64_t assetPixelWidth, int64_t assetPixelHeight,
    double photoPreviewMaxWidth)
{
    // Both limits are strict: a width equal to the reference width or to the preview maximum takes
    // the aspect path below. With a preview maximum of 0, no positive width takes the thumbnail
    // branch.
    if (photoWidth < referenceWidth() && photoWidth < photoPreviewMaxWidth) {
        // The shared thumbnail is sized at the service's scale (2); a denser screen
        // would show it enlarged and blurred, so a request never gets fewer pixels
        // than its own width covers on this screen.
        const tov::Size thumbnail = thumbnailSize();
        // Rounded up so that a fractional product does not fall a pixel short. For 80 points at
        // pixel scale 3 the side is 240: a thumbnail of 200 gives way to 240 x 240, one of 250 is
        // used as it is.
        const double side = std::ceil(photoWidth * screenPixelScale());
        return side > thumbnail.width ? tov::Size { side, side } : thumbnail;
    }
    // An asset without a known height counts as square, which also avoids dividing by zero.
    const double aspect = assetPixelHeight > 0 ? static_cast<double>(assetPixelWidth) / static_cast<double>(assetPixelHeight) : 1.0;
    // For 375 points at scale 2 the width starts at 750. A 4000 x 3000 asset has aspect 1.33, so
    // no rule below changes it and the height becomes 562.5.
    double width = screenScale() * photoWidth;
    // Multiplying by the aspect makes the height equal to the starting width. At aspect 3, 750
    // grows to 2250 and the height is 750 instead of 250.
    if (aspect > kWideAspect)
        width *= aspect;
    // At aspect 0.1, 750 shrinks to 375 and the height is 3750 instead of 7500, which keeps long
    // screenshots from asking for huge bitmaps.
    if (aspect < kTallAspect)
        width *= 0.5;
    // A pixel width of 0 gives aspect 0. The width has then already been halved above, and the
    // result is a square of that size.
    const double height = aspect > 0 ? width / aspect : width;
    return { width, height };
}

double ZKOSFenwaImageIccpManager::defaultPhotoWidth() const
{
    // A maximum of 0 means no limit is set, so it must not win the comparison. With reference 768
    // and maximum 600 the answer is 600; with reference 375 it is 375.
    const double maxWidth = photoPreviewMaxWidth();
    const double reference = referenceWidth();
    return (reference > maxWidth && maxWidth > 0) ? maxWidth : reference;
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getPhotoWithAssetCompletion(const AssetPointer& asset, PhotoCompletion completion)
{
    // The short forms differ only in defaults: here the default width, no progress and iCloud
    // download allowed.
    return getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(asset, defaultPhotoWidth(), std::move(completion),
        nullptr, true);
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getPhotoWithAssetPhotoWidthCompletion(const AssetPointer& asset, double photoWidth,
    PhotoCompletion completion)
{
    return getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(asset, photoWidth, std::move(completion), nullptr, true);
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getPhotoWithAssetCompletionProgressHandlerNetworkAccessAllowed(const AssetPointer& asset,
    PhotoCompletion completion, ProgressHandler progressHandler, bool networkAccessAllowed)
{
    return getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(asset, defaultPhotoWidth(), std::move(completion),
        std::move(progressHandler), networkAccessAllowed);
}

// Works in two stages. A request for local pixels goes out first, and its identifier is the one
// returned. Only when that answer says the asset is in iCloud, and the caller allows network
// access, does its handler start a second request for the full data. All display image requests of
// this service end up here.
tov::ImageRequestID ZKOSFenwaImageIccpManager::getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
    const AssetPointer& asset, double photoWidth, PhotoCompletion completion, ProgressHandler progressHandler, bool networkAccessAllowed)
{
    if (!asset)
        return kNoRequest;
    // Settings are read once, before the request. The local answer and a later download then use
    // the same target and orientation choice, even if a setter runs in between.
    const auto current = settings();
    const bool fixUpright = current.shouldFixOrientation;
    const bool notScale = FenwaImagePickerConfig::sharedInstance()->notScaleImage();
    const tov::Size target = targetSizeForPhotoWidth(photoWidth, asset->pixelWidth, asset->pixelHeight, current.photoPreviewMaxWidth);

    tov::ImageRequestOptions options;
    options.resizeMode = tov::ImageRequestResizeMode::Fast;
    // Network access stays off here whatever the caller allows. The library then reports inCloud
    // instead of downloading, which is what triggers the second stage with its progress handler.
    options.networkAccessAllowed = false;
    auto imageManager = tov::ImageManager::defaultManager();
    // Everything is captured by value because the handler outlives this call. The shared asset
    // pointer keeps the asset alive for the download.
    return imageManager->requestImageForAsset(*asset, target, tov::ImageContentMode::AspectFill, options,
        [asset, target, fixUpright, notScale, networkAccessAllowed, completion = std::move(completion),
            progressHandler = std::move(progressHandler)](std::shared_ptr<tov::Image> image, const tov::RequestInfo& info) {
            if (image && !info.cancelled) {
                // The image may be a degraded preview with the final one still to come. The third
                // argument tells them apart, so callers should replace the earlier image and not
                // add to it.
                if (completion)
                    completion(fixUpright ? redrawUpright(image) : image, info, info.degraded);
                return;
            }
            // A cancelled request, a failure for another reason than iCloud and a refused download
            // all end here without calling the completion. Callers must not wait for it in those
            // cases.
            if (image || !info.inCloud || !networkAccessAllowed)
                return;
            // Only in iCloud: download the full data, then size it like the local image.
            tov::ImageRequestOptions download;
            download.resizeMode = tov::ImageRequestResizeMode::Fast;
            download.networkAccessAllowed = true;
            download.progressHandler = progressOnMain(progressHandler);
            tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, download,
                [target, fixUpright, notScale, completion](std::optional<std::vector<uint8_t>> data, const std::string&, int,
                    const tov::RequestInfo& dataInfo) {
                    // Stays null when no data came or the data could not be decoded; both cases
                    // reach the completion as a missing image.
                    ImagePointer result;
                    if (data) {
                        if (auto decoded = tov::Image::fromData(*data); !decoded.isError())
                            result = decoded.releaseValue();
                    }
                    // The configuration can ask for the full decoded size. Otherwise only an image
                    // wider than the target is redrawn; a smaller one passes through as it is.
                    if (result && !notScale)
                        result = scaleImageToSize(result, target);
                    if (result && fixUpright)
                        result = redrawUpright(result);
                    // This path always completes, with no image when the download failed.
                    if (completion)
                        completion(result, dataInfo, false);
                });
        });
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getPostImageWithAlbumModelCompletion(const ZKOSFenwaAlbumIccpModel& album,
    std::function<void(ImagePointer)> completion)
{
    const auto& result = album.result();
    // Checked before an asset is picked. The completion is not called for an empty album, so a
    // caller that needs a placeholder must look at the returned identifier.
    if (result.empty())
        return kNoRequest;
    // The setting alone decides which end of the listing gives the poster; the order of the result
    // itself is not examined here.
    const auto asset = sortAscendingByModificationDate() ? result.lastObject() : result.firstObject();
    // The completion loses the degraded flag but may still run twice, first with a preview and
    // then with the final poster.
    return manager()->getPhotoWithAssetPhotoWidthCompletion(asset, kPosterWidth,
        [completion = std::move(completion)](ImagePointer photo, const tov::RequestInfo&, bool) {
            if (completion)
                completion(std::move(photo));
        });
}

// MARK: Data and original photos

tov::ImageRequestID ZKOSFenwaImageIccpManager::requestImageDataForAssetCompletionProgressHandler(const AssetPointer& asset,
    ImageDataCompletion completion, ProgressHandler progressHandler)
{
    // Without an asset neither handler is called; kNoRequest is the only sign.
    if (!asset)
        return kNoRequest;
    tov::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.resizeMode = tov::ImageRequestResizeMode::Fast;
    options.progressHandler = progressOnMain(std::move(progressHandler));
    return tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, options,
        [completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string& uti, int orientation,
            const tov::RequestInfo& info) {
            // Passed on even when the data is absent, unlike in the original photo methods below.
            // The caller has to check the data and read the reason from info.
            if (completion)
                completion(std::move(data), uti, orientation, info);
        });
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoWithAssetCompletion(const AssetPointer& asset,
    OriginalPhotoCompletion completion)
{
    // The shorter completion type has no degraded flag, so this adapter drops it. The rules for
    // when the completion runs are those of the method called here.
    return getOriginalPhotoWithAssetProgressHandlerNewCompletion(asset, nullptr,
        [completion = std::move(completion)](ImagePointer photo, const tov::RequestInfo& info, bool) {
            if (completion)
                completion(std::move(photo), info);
        });
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoWithAssetNewCompletion(const AssetPointer& asset, PhotoCompletion completion)
{
    return getOriginalPhotoWithAssetProgressHandlerNewCompletion(asset, nullptr, std::move(completion));
}

// Fetches the full data and decodes it at its own size, without the scaling step of the display
// path. The completion runs only with a decoded image: no data, a cancelled request or undecodable
// data end without a call.
tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoWithAssetProgressHandlerNewCompletion(const AssetPointer& asset,
    ProgressHandler progressHandler, PhotoCompletion completion)
{
    if (!asset)
        return kNoRequest;
    // Read now and captured as a plain value, so the handler needs neither the service nor its
    // mutex when the answer arrives.
    const bool fixUpright = shouldFixOrientation();
    tov::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.resizeMode = tov::ImageRequestResizeMode::Fast;
    // Handed to the library as it is: it runs on the library's callback queue.
    options.progressHandler = std::move(progressHandler);
    return tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, options,
        [fixUpright, completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string&, int,
            const tov::RequestInfo& info) {
            if (!data || info.cancelled)
                return;
            auto decoded = tov::Image::fromData(*data);
            if (decoded.isError())
                return;
            ImagePointer image = decoded.releaseValue();
            if (fixUpright)
                image = redrawUpright(image);
            if (completion)
                completion(std::move(image), info, info.degraded);
        });
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoDataWithAssetCompletion(const AssetPointer& asset,
    OriginalDataCompletion completion)
{
    return getOriginalPhotoDataWithAssetProgressHandlerCompletion(asset, nullptr, std::move(completion));
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoDataWithAssetProgressHandlerCompletion(const AssetPointer& asset,
    ProgressHandler progressHandler, OriginalDataCompletion completion)
{
    if (!asset)
        return kNoRequest;
    tov::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    // As in the original photo request, this handler is not moved to the main queue, so code that
    // touches views has to switch queues itself.
    options.progressHandler = std::move(progressHandler);
    options.deliveryMode = tov::ImageRequestDeliveryMode::HighQualityFormat;
    // A GIF is asked for in its original version so that the bytes are those of the animated file,
    // not of a rendered still.
    if (isGifAsset(*asset))
        options.version = tov::ImageRequestVersion::Original;
    return tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*asset, options,
        [completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string&, int,
            const tov::RequestInfo& info) {
            // Only usable data is reported; a failed or cancelled request gives no call. The flag
            // is the constant false, so callers take what arrives as final.
            if (data && !info.cancelled && completion)
                completion(std::move(*data), info, false);
        });
}

// MARK: Byte counts

void ZKOSFenwaImageIccpManager::getPhotosBytesWithArrayCompletion(const AssetModels& models,
    std::function<void(std::string totalBytes)> completion)
{
    // With no models there would be no last answer to trigger the completion, so it is called
    // here, before the method returns.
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
        // Counts one answer for each model. The scheme needs every request to answer exactly once:
        // a second answer would end the count early, a missing one would hold the completion back
        // forever.
        size_t answers { 0 };
    };
    auto tally = std::make_shared<Tally>();
    const size_t expected = models.size();
    // One shared copy of the completion serves all handlers, so its captures are not copied again
    // for each model.
    auto shared = std::make_shared<std::function<void(std::string)>>(std::move(completion));

    auto answer = [tally, expected, shared](int64_t bytes) {
        bool last = false;
        int64_t total = 0;
        {
            // Adding and counting happen under one lock, so exactly one answer sees the count
            // reach expected, and its total includes all the others. The completion runs after the
            // lock is released. Answers of 500, 0 and 700 add up to 1200, which reads "1K".
            std::lock_guard lock(tally->mutex);
            tally->totalBytes += bytes;
            last = ++tally->answers == expected;
            total = tally->totalBytes;
        }
        if (last && *shared)
            (*shared)(getBytesFromDataLength(total));
    };

    for (const auto& model : models) {
        if (!model || !model->asset) {
            // A null model or a model without an asset must still be counted. If the whole list is
            // like that, the completion runs inside this call.
            answer(0);
            continue;
        }
        tov::ImageRequestOptions options;
        options.resizeMode = tov::ImageRequestResizeMode::Fast;
        options.networkAccessAllowed = true;
        if (model->type == FenwaAssetModelMediaType::PhotoGif)
            options.version = tov::ImageRequestVersion::Original;
        // Taken out as a plain value so that the handler does not need to keep the model alive.
        const bool isVideoModel = model->type == FenwaAssetModelMediaType::Video;
        tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(*model->asset, options,
            [answer, isVideoModel](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo&) {
                // Videos count nothing; a failed request counts nothing but still answers.
                answer(isVideoModel || !data ? 0 : static_cast<int64_t>(data->size()));
            });
    }
}

std::string ZKOSFenwaImageIccpManager::getBytesFromDataLength(int64_t dataLength)
{
    if (dataLength >= kMegabyteTextThreshold) {
        // The integer division drops a partial kibibyte. At the threshold, 104858 / 1024 is 102,
        // and 102 / 1024 is 0.0996, which prints as "0.1M"; 5242880 bytes give 5120 and "5.0M".
        const double kibibytes = static_cast<double>(dataLength / 1024);
        return formatOrEmpty(tov::formatChecked("%0.1fM", kibibytes / 1024.0));
    }
    // One decimal less than in the M range, and rounded, not cut: 1600 bytes are 1.56 and read
    // "2K", while 104857 bytes, the last value here, are 102.4 and read "102K".
    if (dataLength >= 1024)
        return formatOrEmpty(tov::formatChecked("%0.0fK", static_cast<double>(dataLength) / 1024.0));
    return formatOrEmpty(tov::formatChecked("%zdB", dataLength));
}

// MARK: Image utilities

ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::scaleImageToSize(const ImagePointer& image, tov::Size size)
{
    // Only the widths are compared, so an image that is merely taller than size is returned as it
    // is. The caller may get the same pointer back and must not treat it as a private copy.
    if (!image || !(size.width < image->size().width))
        return image;
    // Scale 1 makes one point one pixel, so a target in pixels gives a bitmap of exactly that many
    // pixels.
    auto scaled = image->scaledTo(size, 1.0);
    // Falls back to the unscaled image: too large a picture is more use to the caller than none.
    if (scaled.isError()) {
        tov::logLine("ZKOSFenwaImageIccpManager: could not scale an image: " + scaled.error().toString());
        return image;
    }
    return scaled.releaseValue();
}

ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::fixOrientation(const ImagePointer& image) const
{
    return shouldFixOrientation() ? redrawUpright(image) : image;
}

ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::redrawUpright(const ImagePointer& image)
{
    // An upright image comes back as the same object, which spares a full redraw; null passes
    // through, so callers need no check of their own.
    if (!image || image->orientation() == tov::ImageOrientation::Up)
        return image;
    // The graphics layer's orientation transform draws the stored pixels upright into
    // a new bitmap of the upright size at the same scale.
    return image->normalized();
}

// MARK: Videos

int ZKOSFenwaImageIccpManager::degressFromVideoFileWithAsset(tov::Asset& asset)
{
    return FenwaVideoRotation::degreesOfFirstVideoTrack(asset);
}

tov::VideoComposition ZKOSFenwaImageIccpManager::fixedCompositionWithAsset(const std::shared_ptr<tov::Asset>& asset)
{
    return FenwaVideoRotation::fixedCompositionWithAsset(asset);
}

// Reserves a name by creating the file, up to eight times under new names. The empty file stays on
// disk after the return, so whoever receives the path must replace it or remove it.
tov::ErrorOr<std::string> ZKOSFenwaImageIccpManager::getVideoOutputPath()
{
    const auto folder = tov::Sandbox::current()->temporaryDirectory();
    // A failure to make the folder is not reported here, because opening the file below then fails
    // and returns an error with the path.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // The generator is shared by all threads and std::mt19937 does no locking of its own, so each
    // draw is made under this mutex.
    static std::mutex randomMutex;
    static std::mt19937 random { std::random_device {}() };
    // A clash of time and random number is very unlikely; a few tries make it moot.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int number = 0;
        {
            std::lock_guard lock(randomMutex);
            number = std::uniform_int_distribution<int>(0, 9999999)(random);
        }
        // Taken anew on each attempt, to the millisecond, so a retry normally differs in both the
        // time and the number.
        const std::string stamp = tov::DateFormatter::format(std::chrono::system_clock::now(), "yyyy-MM-dd-HH-mm-ss-SSS");
        auto name = tov::formatChecked("video-%@-%d.mp4", stamp, number);
        if (name.isError())
            return name.releaseError();
        const std::string path = (folder / name.value()).string();
        // O_CREAT with O_EXCL makes the check and the creation one step: if the name exists, the
        // call fails instead of opening another writer's file. O_CLOEXEC keeps the descriptor out
        // of programs started by exec.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another try. Something like a full disk or a missing
        // permission would fail again the same way, so it is returned at once.
        if (errno != EEXIST)
            return tov::Error::fromErrno(errno, path);
    }
    return tov::Error::make("ZKOSFenwaImageIccpManager", EEXIST, "no free name for the exported video");
}

// MARK: Saving

void ZKOSFenwaImageIccpManager::savePhotoWithImageCompletion(const ImagePointer& image, SaveCompletion completion)
{
    savePhotoWithImageLocationCompletion(image, std::nullopt, std::move(completion));
}

void ZKOSFenwaImageIccpManager::savePhotoWithImageLocationCompletion(const ImagePointer& image, std::optional<tov::GeoLocation> location,
    SaveCompletion completion)
{
    if (!image) {
        // Sent through the main queue even though the failure is already known, so that the
        // completion does not run before this method has returned.
        tov::dispatchAsyncMain([completion = std::move(completion)] {
            if (completion)
                completion(nullptr, tov::Error::make(tov::kPhotosErrorDomain, tov::PhotosErrorCode::InvalidParameter, "no image to save"));
        });
        return;
    }
    // The image is encoded on the caller's thread, before the library is involved, and is saved as
    // a JPEG at the highest quality.
    auto encoded = image->jpegData(1.0);
    if (encoded.isError()) {
        tov::dispatchAsyncMain([completion = std::move(completion), error = encoded.releaseError()] {
            tov::logLine(formatOrEmpty(tov::formatChecked("保存照片出错:%@", error.localizedDescription())));
            if (completion)
                completion(nullptr, error);
        });
        return;
    }
    // The lambda is mutable because it moves the encoded bytes out into the request, which avoids
    // a second copy of a large photo. It can therefore serve only one run.
    saveWithChange(
        [data = encoded.releaseValue(), location]() mutable -> std::optional<std::string> {
            auto request = tov::AssetChangeRequest::creationRequestForAssetFromImageData(std::move(data));
            request->setLocation(location);
            request->setCreationDate(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
            // The asset does not exist until the change is committed. The placeholder's identifier
            // is what lets the saved asset be looked up afterwards.
            if (auto placeholder = request->placeholderForCreatedAsset())
                return placeholder->localIdentifier;
            return std::nullopt;
        },
        "保存照片出错:%@", std::move(completion));
}

void ZKOSFenwaImageIccpManager::saveVideoWithUrlCompletion(const std::string& path, SaveCompletion completion)
{
    saveVideoWithUrlLocationCompletion(path, std::nullopt, std::move(completion));
}

void ZKOSFenwaImageIccpManager::saveVideoWithUrlLocationCompletion(const std::string& path, std::optional<tov::GeoLocation> location,
    SaveCompletion completion)
{
    // Only the path is captured, not the contents, so the file has to stay in place until the
    // completion reports the result.
    saveWithChange(
        [path, location]() -> std::optional<std::string> {
            auto request = tov::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path);
            request->setLocation(location);
            request->setCreationDate(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
            if (auto placeholder = request->placeholderForCreatedAsset())
                return placeholder->localIdentifier;
            return std::nullopt;
        },
        "保存视频出错:%@", std::move(completion));
}

// Common path of photo and video saving: makeRequest runs inside the library's change block and
// hands out the new identifier, then the result goes to the main queue. errorFormat is kept as a
// bare pointer until then, so it must be a string literal or live as long, with one %@ for the
// description.
void ZKOSFenwaImageIccpManager::saveWithChange(std::function<std::optional<std::string>()> makeRequest, const char* errorFormat,
    SaveCompletion completion)
{
    auto photos = tov::PhotoLibrary::sharedPhotoLibrary();
    if (!photos) {
        tov::dispatchAsyncMain([completion = std::move(completion)] {
            if (completion)
                completion(nullptr, tov::Error::make(tov::kPhotosErrorDomain, tov::PhotosErrorCode::Internal, "no photo library"));
        });
        return;
    }
    // A shared box carries the identifier from the change block to the completion handler. The
    // changes run before their completion is called, so the write comes before the read.
    auto identifier = std::make_shared<std::optional<std::string>>();
    photos->performChanges([makeRequest = std::move(makeRequest), identifier] { *identifier = makeRequest(); },
        [identifier, errorFormat, completion = std::move(completion)](bool success, std::optional<tov::Error> error) {
            tov::dispatchAsyncMain([identifier, errorFormat, completion, success, error] {
                // The lookup is made only if someone waits for its result; without a completion a
                // successful save ends here quietly.
                if (success && completion && *identifier) {
                    fetchAssetByIocalIdentifierRetryCountCompletion(**identifier, kSaveLookupRetries, completion);
                    return;
                }
                if (!success) {
                    const std::string description = error ? error->localizedDescription() : std::string("unknown error");
                    tov::logLine(formatOrEmpty(tov::formatChecked(errorFormat, description)));
                }
                // Reached after a failure, but also after a success that gave no identifier. A
                // null asset with an empty error is therefore possible.
                if (completion)
                    completion(nullptr, error);
            });
        });
}

// Retries because a new asset may not show up in a fetch right after its save. A count of 0 means
// a single lookup; 10 means one at once and up to ten more.
void ZKOSFenwaImageIccpManager::fetchAssetByIocalIdentifierRetryCountCompletion(const std::string& localIdentifier, int retryCount,
    SaveCompletion completion)
{
    const auto found = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ localIdentifier });
    if (found.empty() && retryCount > 0) {
        // The wait is a delayed block, so the main queue stays free between lookups. The
        // identifier is copied because the caller's string may be gone by then.
        tov::DispatchQueue::main()->after(kSaveLookupInterval, [localIdentifier, retryCount, completion = std::move(completion)] {
            fetchAssetByIocalIdentifierRetryCountCompletion(localIdentifier, retryCount - 1, completion);
        });
        return;
    }
    // The error is empty even when the retries ran out without a match, so callers have to check
    // the asset itself before using it.
    if (completion)
        completion(found.firstObject(), std::nullopt);
}
