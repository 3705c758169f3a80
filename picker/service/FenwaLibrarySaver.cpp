/*
 * Runs a save as one chain: build the creation request inside the library's change block, remember
 * the new asset's identifier, then look the asset up on main until it appears. Photos are encoded
 * to JPEG before the change starts, while videos go in by file path, and both meet in
 * saveWithChange. Failures found before the change go through failOnMain, so no completion runs
 * inside the save call itself.
 */
#include "picker/service/FenwaLibrarySaver.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"

#include <chrono>
#include <utility>

namespace {

// Used for log text: a format that fails logs an empty line and does not get in the way of the
// completion.
std::string formatOrEmpty(tov::ErrorOr<std::string> text)
{
    return text.isError() ? std::string() : text.releaseValue();
}

// Dates and places the new asset; its identifier, for looking it up once saved.
std::optional<std::string> placeNewAsset(const std::shared_ptr<tov::AssetChangeRequest>& request,
    const std::optional<tov::GeoLocation>& location)
{
    request->setLocation(location);
    // Seconds since the system clock's epoch, with the fraction kept.
    request->setCreationDate(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    if (auto placeholder = request->placeholderForCreatedAsset())
        return placeholder->localIdentifier;
    return std::nullopt;
}

// Takes both by value because the block runs after the caller's frame is gone.
void failOnMain(FenwaLibrarySaver::SaveCompletion completion, tov::Error error)
{
    tov::dispatchAsyncMain([completion = std::move(completion), error = std::move(error)] {
        if (completion)
            completion(nullptr, error);
    });
}

}

void FenwaLibrarySaver::savePhoto(const std::shared_ptr<tov::Image>& image, std::optional<tov::GeoLocation> location,
    SaveCompletion completion)
{
    if (!image) {
        failOnMain(std::move(completion), tov::Error::make(tov::kPhotosErrorDomain, tov::PhotosErrorCode::InvalidParameter, "no image to save"));
        return;
    }
    // Encoding happens before the change block, so a picture that cannot be encoded never reaches
    // the library.
    auto encoded = image->jpegData(1.0);
    if (encoded.isError()) {
        auto error = encoded.releaseError();
        tov::logLine(formatOrEmpty(tov::formatChecked("保存照片出错:%@", error.localizedDescription())));
        failOnMain(std::move(completion), std::move(error));
        return;
    }
    saveWithChange(
        [data = encoded.releaseValue(), location]() mutable {
            // The bytes are moved into the request, so this block is good for one run; a second
            // may find them gone.
            return placeNewAsset(tov::AssetChangeRequest::creationRequestForAssetFromImageData(std::move(data)), location);
        },
        "保存照片出错:%@", std::move(completion));
}

void FenwaLibrarySaver::saveVideo(const std::string& path, std::optional<tov::GeoLocation> location, SaveCompletion completion)
{
    saveWithChange(
        [path, location] { return placeNewAsset(tov::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path), location); },
        "保存视频出错:%@", std::move(completion));
}

// errorFormat is kept as a bare pointer until the main-queue block runs, so it must be a string
// literal or live as long. It takes one %@, for the error's description.
void FenwaLibrarySaver::saveWithChange(std::function<std::optional<std::string>()> makeRequest, const char* errorFormat,
    SaveCompletion completion)
{
    auto photos = tov::PhotoLibrary::sharedPhotoLibrary();
    if (!photos) {
        failOnMain(std::move(completion), tov::Error::make(tov::kPhotosErrorDomain, tov::PhotosErrorCode::Internal, "no photo library"));
        return;
    }
    // Written by the change block and read later on main; the two closures share it because the
    // identifier exists only once the request has been made.
    auto identifier = std::make_shared<std::optional<std::string>>();
    photos->performChanges([makeRequest = std::move(makeRequest), identifier] { *identifier = makeRequest(); },
        [identifier, errorFormat, completion = std::move(completion)](bool success, std::optional<tov::Error> error) {
            tov::dispatchAsyncMain([identifier, errorFormat, completion, success, error] {
                // Without a completion there is nobody to hand the asset to, so the lookup is
                // skipped.
                if (success && completion && *identifier) {
                    fetchAssetWithRetries(**identifier, kLookupRetries, completion);
                    return;
                }
                if (!success) {
                    const std::string description = error ? error->localizedDescription() : std::string("unknown error");
                    tov::logLine(formatOrEmpty(tov::formatChecked(errorFormat, description)));
                }
                if (completion)
                    completion(nullptr, error);
            });
        });
}

void FenwaLibrarySaver::fetchAssetWithRetries(const std::string& localIdentifier, int retryCount, SaveCompletion completion)
{
    // The first lookup is immediate, and each retry passes on one less. Starting at 10 with 0.5
    // seconds between, that makes up to 11 lookups over about 5 seconds.
    const auto found = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ localIdentifier });
    if (found.empty() && retryCount > 0) {
        tov::DispatchQueue::main()->after(kLookupInterval, [localIdentifier, retryCount, completion = std::move(completion)] {
            fetchAssetWithRetries(localIdentifier, retryCount - 1, completion);
        });
        return;
    }
    // Running out of retries is not treated as an error: the completion gets a null asset and no
    // error.
    if (completion)
        completion(found.firstObject(), std::nullopt);
}
