#pragma once

// Saving the app's results into the photo library and into a named user album,
// created when missing, with the source's location, date and favourite flag; waiting
// for a new video to be fetchable; deleting assets; the access check. Free functions
// on the shared photo library (passed first). The generic saves report on a
// background queue of the library; the video-with-metadata save and the delete
// report on the main queue. No function blocks the main thread.

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/GeoLocation.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ZKOSCustomPhotoCataAlbum {

// Type codes of the generic saves; any other code is treated as a video file.
inline constexpr uint64_t kSaveTypeImage = 1;
inline constexpr uint64_t kSaveTypeImageFile = 2;
inline constexpr uint64_t kSaveTypeImageData = 3;
inline constexpr uint64_t kSaveTypeVideoFile = 4;

// The error of a save without access to the photo library.
inline constexpr const char* kErrorDomain = "com.save.photolibrary";
inline constexpr int64_t kNoAccessErrorCode = 200;
inline constexpr const char* kErrorReasonKey = "Error reason";
// Ours: an object that is not what its type code says (an image for a file type...).
inline constexpr int64_t kObjectMismatchErrorCode = 400;

// An image (type 1), a file path or file:// URL (types 2 and 4) or encoded image
// bytes (type 3).
using SaveObject = std::variant<std::shared_ptr<const tov::Image>, std::string, std::vector<uint8_t>>;

// What the generic saves with a failure block hand their completion: the new asset
// for types 1 to 3, the path of the saved video as the library serves it otherwise.
struct SavedObject {
    std::shared_ptr<const tov::PhotoAsset> asset;
    std::string videoURL;
};

using SavedCompletion = std::function<void(const SavedObject&)>;
using FailureBlock = std::function<void(const tov::Error&)>;
using ResultCompletion = std::function<void(bool success, std::optional<tov::Error> error)>;
using AssetCompletion = std::function<void(std::shared_ptr<const tov::PhotoAsset> asset)>;
using AssetErrorCompletion = std::function<void(std::shared_ptr<const tov::PhotoAsset> asset, std::optional<tov::Error> error)>;
// The error is absent when access is missing or the new video never became fetchable.
using OptionalFailureBlock = std::function<void(std::optional<tov::Error> error)>;

tov::Error noAccessError();

// Not yet asked, authorised, or limited (the app may add to a limited library).
// Writes the status to the console.
bool canAccessPhotoAlbum(const tov::PhotoLibrary& library);

// The first user album titled exactly title, or a new one; nullptr when creating
// fails. Blocks until the album exists, so call it off the main thread. Finding and
// creating are serialised, so two saves into a missing album make one album.
std::shared_ptr<const tov::AssetCollection> createNewAlbumCalled(tov::PhotoLibrary& library, const std::string& title);

// Inside a change block: the creation request for the object by type, its location
// when given, its creation date (now when absent); answers the new asset's identifier,
// or "" when the object does not match the type.
std::string getLocalIdentifierByWithLocationCreationDateWithType(const SaveObject& object,
    const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate, uint64_t type);

// The generic save. Without access or with a mismatched object, failure is called at
// once on the caller's thread; otherwise the blocks run on a library queue. An empty
// title, or an album that can be neither found nor created, saves the asset without
// an album (the missing album is logged) and still succeeds.
void saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library,
    const SaveObject& object, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    uint64_t type, const std::string& albumTitle, SavedCompletion completion, FailureBlock failure);
// The same without location and date, reporting a success flag and the error.
void saveObjectWithTypeToAlbumCompletion(const std::shared_ptr<tov::PhotoLibrary>& library, const SaveObject& object,
    uint64_t type, const std::string& albumTitle, ResultCompletion completion);

void saveImageToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library, std::shared_ptr<const tov::Image> image,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure);
void saveImageWithImageUrlWithLocationCreationDateToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& imageURL, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure);
void saveImageWithImageUrlToAlbumCompletion(const std::shared_ptr<tov::PhotoLibrary>& library, const std::string& imageURL,
    const std::string& albumTitle, ResultCompletion completion);
void saveVideoWithUrlToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library, const std::string& videoURL,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure);
void saveVideoWithUrlToAlbumCompletion(const std::shared_ptr<tov::PhotoLibrary>& library, const std::string& videoURL,
    const std::string& albumTitle, ResultCompletion completion);
void saveImageDataToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library, std::vector<uint8_t> data,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure);

// Saves a video with its metadata, waits until it can be fetched, then adds it to the
// album (none for an empty title). Both blocks run on the main queue, except that
// failure(no error) is called at once on the caller's thread without access. An album
// that can be neither found nor created leaves the video without an album and succeeds.
void saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& videoURL, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    bool favorite, const std::string& albumTitle, AssetCompletion completion, OptionalFailureBlock failure);
// Saves a video with its metadata and answers on the main queue with the new asset
// once it can be fetched (up to 10 retries 0.5 s apart), or no asset and the error.
void saveVideoWithUrlLocationCreationDateFavoriteCompletion(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& videoURL, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    bool favorite, AssetErrorCompletion completion);

// Fetches the asset; while it is missing and retries are left, tries again 0.5 s
// later on the main queue. The error is always absent.
void fetchAssetByIocalIdentifierRetryCountCompletion(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& localIdentifier, int64_t retryCount, AssetErrorCompletion completion);

// Deletes after the user confirms (into Recently Deleted) and reports on the main
// queue. Without access nothing happens and the block is never called.
void deleteAssetsCompletionHandler(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets, ResultCompletion completion);

} // namespace ZKOSCustomPhotoCataAlbum
