/*
 * Saves images, image data and videos into the photo library, optionally into a titled album, and
 * deletes assets. The typed saves check access and the object's type, then saveCore creates the
 * asset in one library change and adds it to the album in a second, linked by the identifier the
 * first one wrote. The favorite video save has its own creation step, polls until the new asset
 * can be fetched, does its album work off the main thread and answers on main. The shorter save
 * functions forward to the typed ones with a fixed type.
 */
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/media/Asset.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/ImageManager.h"

#include <cassert>
#include <chrono>
#include <mutex>

namespace ZKOSCustomPhotoCataAlbum {

namespace {

// A new video may take a moment to become fetchable: ten more tries, half a second
// apart, cover five seconds.
constexpr int64_t kNewVideoFetchRetries = 10;
constexpr double kNewVideoFetchInterval = 0.5;

// Reads the system clock because a creation date is wall time; a steady clock has no fixed
// starting date.
double nowSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string pathFromURL(const std::string& url)
{
    constexpr std::string_view kFileScheme = "file://";
    return url.starts_with(kFileScheme) ? url.substr(kFileScheme.size()) : url;
}

// Defined by exclusion: a code that is none of the three image types counts as video. The last
// branch of the creation code makes the same choice, so a new image type must be added in both
// places.
bool isVideoType(uint64_t type) { return type != kSaveTypeImage && type != kSaveTypeImageFile && type != kSaveTypeImageData; }

// The object must be what its type code says; a mismatch would make an empty change
// that "succeeds" without saving anything.
bool objectMatchesType(const SaveObject& object, uint64_t type)
{
    switch (type) {
    case kSaveTypeImage: {
        auto* image = std::get_if<std::shared_ptr<const tov::Image>>(&object);
        // The right alternative can still hold a null pointer. That counts as a mismatch, because
        // the creation code dereferences the image.
        return image && *image;
    }
    case kSaveTypeImageData:
        return std::holds_alternative<std::vector<uint8_t>>(object);
    default:
        // Image files and videos both arrive as a path or URL, and an empty one is refused. The
        // alternative is tested first, so std::get cannot throw.
        return std::holds_alternative<std::string>(object) && !std::get<std::string>(object).empty();
    }
}

tov::Error mismatchError(uint64_t type)
{
    return tov::Error::make(kErrorDomain, kObjectMismatchErrorCode, "The object to save does not match save type " + std::to_string(type));
}

void logChangeResult(bool success, const std::optional<tov::Error>& error)
{
    tov::logLine(std::string("Finished updating asset. ") + (success ? "Success." : (error ? error->localizedDescription() : "Unknown error")));
}

// Gives null while the library has no asset with this identifier. One caller treats that as a
// failure, the other as a reason to try again.
std::shared_ptr<const tov::PhotoAsset> fetchAsset(const std::string& identifier)
{
    return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
}

// Every call goes to the one shared library: the platform's fetches read it.
void assertShared(const tov::PhotoLibrary& library)
{
    assert(tov::PhotoLibrary::sharedPhotoLibrary().get() == &library && "ZKOSCustomPhotoCataAlbum works on the shared photo library");
    (void)library;
}

// Creates the asset, then adds it to the album (none for an empty title or an album
// that cannot be had), then calls succeeded with the new identifier. Both blocks run
// on a library queue.
void saveCore(const std::shared_ptr<tov::PhotoLibrary>& library, const SaveObject& object, std::optional<tov::GeoLocation> location,
    std::optional<double> creationDate, uint64_t type, std::string albumTitle,
    std::function<void(const std::string& identifier)> succeeded, std::function<void(const tov::Error&)> failed)
{
    // Shared between the blocks, which may run after this function has returned: the change block
    // writes it and the later blocks read it.
    auto identifier = std::make_shared<std::string>();
    library->performChanges(
        [identifier, object, location, creationDate, type] {
            *identifier = getLocalIdentifierByWithLocationCreationDateWithType(object, location, creationDate, type);
        },
        [library, identifier, type, albumTitle, succeeded, failed](bool success, std::optional<tov::Error> error) {
            logChangeResult(success, error);
            if (!success) {
                failed(error.value_or(tov::Error::make(kErrorDomain, 0, "The asset could not be created")));
                return;
            }
            // A successful change is not enough. If the image could not be encoded inside the
            // block, no request was made and the identifier stayed empty, so there is no asset to
            // report.
            if (identifier->empty()) {
                failed(mismatchError(type));
                return;
            }
            if (albumTitle.empty()) {
                succeeded(*identifier);
                return;
            }
            // The album is looked up or created after the asset exists, so a failed asset creation
            // leaves no new empty album behind.
            auto album = createNewAlbumCalled(*library, albumTitle);
            if (!album) {
                tov::logLine("ZKOSCustomPhotoCataAlbum: no album \"" + albumTitle + "\" could be found or created; the asset was saved without it");
                succeeded(*identifier);
                return;
            }
            library->performChanges(
                [album, identifier] {
                    if (auto request = tov::AssetCollectionChangeRequest::changeRequestForAssetCollection(*album))
                        request->addAssetsWithIdentifiers({ *identifier });
                },
                [identifier, succeeded, failed](bool added, std::optional<tov::Error> addError) {
                    // Unlike a missing album, a failed add is reported as a failure, although the
                    // asset from the first change is already in the library.
                    logChangeResult(added, addError);
                    if (added)
                        succeeded(*identifier);
                    else
                        failed(addError.value_or(tov::Error::make(kErrorDomain, 0, "The asset could not be added to the album")));
                });
        });
}

} // namespace

// Carries its text under kErrorReasonKey; callers can tell this error from the others by its
// domain and code.
tov::Error noAccessError()
{
    tov::Error error;
    error.domain = kErrorDomain;
    error.code = kNoAccessErrorCode;
    error.userInfo[kErrorReasonKey] = "Do not have access permission";
    return error;
}

// An undecided status passes as well, so a first save is not turned away here. The status is read
// from the library on each call, so a change of permission counts from the next save on.
bool canAccessPhotoAlbum(const tov::PhotoLibrary& library)
{
    auto status = library.authorizationStatus();
    tov::logLine("Photo library authorization status: " + std::to_string(static_cast<int64_t>(status)));
    // The legacy status already reads limited access as authorised; saving into a
    // limited library is allowed, and the new asset joins what the app may see.
    return status == tov::AuthorizationStatus::NotDetermined || status == tov::AuthorizationStatus::Authorized
        || status == tov::AuthorizationStatus::Limited;
}

// Finds the album by title or creates it, and gives null when neither works. It blocks: the lock
// is held through the fetch and through a library change that is waited for, so callers should not
// be on the main thread.
std::shared_ptr<const tov::AssetCollection> createNewAlbumCalled(tov::PhotoLibrary& library, const std::string& title)
{
    assertShared(library);
    // Serialised, so that two saves racing into a missing album do not both create it.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto albums = tov::AssetCollection::fetchAssetCollectionsWithType(tov::AssetCollectionType::Album, tov::AssetCollectionSubtype::Any);
    for (const auto& album : albums) {
        // The comparison is exact, and when several albums share the title the first one fetched
        // is used.
        if (album->localizedTitle == title)
            return album;
    }
    std::string identifier;
    // Capturing by reference works because the call returns after the block has run; an
    // asynchronous change would need shared storage, as in saveCore.
    auto created = library.performChangesAndWait([&] {
        auto request = tov::AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(title);
        identifier = request->placeholderForCreatedAssetCollection()->localIdentifier;
    });
    if (created.isError()) {
        tov::logLine("ZKOSCustomPhotoCataAlbum: creating album failed: " + created.error().toString());
        return nullptr;
    }
    // The placeholder only stands in for the album during the change, so the real collection is
    // fetched by its identifier.
    return tov::AssetCollection::fetchAssetCollectionsWithLocalIdentifiers({ identifier }).firstObject();
}

// Belongs inside a library change block, where saveCore calls it, because it makes creation
// requests. It makes one request according to the type, sets location and date on it, and answers
// the identifier the new asset will have. An empty string stands for a mismatch, a failed encode
// or a missing placeholder.
std::string getLocalIdentifierByWithLocationCreationDateWithType(const SaveObject& object,
    const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate, uint64_t type)
{
    // Repeated here for direct callers: the std::get calls and the image dereference below rely on
    // it.
    if (!objectMatchesType(object, type))
        return "";
    std::shared_ptr<tov::AssetChangeRequest> request;
    if (type == kSaveTypeImageData) {
        request = tov::AssetChangeRequest::creationRequestForAssetFromImageData(std::get<std::vector<uint8_t>>(object));
    } else if (type == kSaveTypeImageFile) {
        request = tov::AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(pathFromURL(std::get<std::string>(object)));
    } else if (type == kSaveTypeImage) {
        // The library keeps encoded files: PNG keeps transparency, JPEG at full
        // quality everything else.
        const auto& image = *std::get<std::shared_ptr<const tov::Image>>(object);
        auto data = image.isOpaque() ? image.jpegData(1.0) : image.pngData();
        if (data.isError()) {
            tov::logLine("ZKOSCustomPhotoCataAlbum: " + data.error().toString());
            return "";
        }
        request = tov::AssetChangeRequest::creationRequestForAssetFromImageData(data.releaseValue());
    } else {
        request = tov::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(pathFromURL(std::get<std::string>(object)));
    }
    // A missing location leaves the request untouched, whereas a missing date becomes the current
    // time.
    if (location)
        request->setLocation(location);
    request->setCreationDate(creationDate.value_or(nowSince1970()));
    auto placeholder = request->placeholderForCreatedAsset();
    return placeholder ? placeholder->localIdentifier : "";
}

// The typed save that hands back what was stored. Refusals are reported before this function
// returns; later answers arrive on whichever queue the library or the image manager calls back on,
// without a hop to main, so callers that touch main-thread state must switch themselves.
void saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library,
    const SaveObject& object, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    uint64_t type, const std::string& albumTitle, SavedCompletion completion, FailureBlock failure)
{
    auto fail = [failure](const tov::Error& error) {
        if (failure)
            failure(error);
    };
    if (!canAccessPhotoAlbum(*library))
        return fail(noAccessError());
    if (!objectMatchesType(object, type))
        return fail(mismatchError(type));
    saveCore(
        library, object, location, creationDate, type, albumTitle,
        [type, completion, fail](const std::string& identifier) {
            // Fetched once, with no retry, unlike the favorite video save. A miss is reported as a
            // failure even though the change succeeded.
            auto asset = fetchAsset(identifier);
            if (!asset)
                return fail(tov::Error::make(kErrorDomain, 0, "The new asset could not be fetched"));
            // The result has two fields and fills one: images give the asset and leave the second
            // empty, videos give a null asset and the URL of the media.
            if (!isVideoType(type)) {
                if (completion)
                    completion({ asset, {} });
                return;
            }
            // The asset record does not give the file's URL here, so the media object is requested
            // and its URL is passed on.
            tov::ImageManager::defaultManager()->requestAVAssetForVideo(*asset, {},
                [completion, fail](std::shared_ptr<tov::Asset> media, const tov::RequestInfo& info) {
                    if (!media)
                        return fail(info.error.value_or(tov::Error::make(kErrorDomain, 0, "The new video could not be read")));
                    if (completion)
                        completion({ nullptr, media->url() });
                });
        },
        fail);
}

// Runs the same checks and the same saveCore, but answers only success or an error and does not
// fetch the new asset. No location or date is passed, so the asset is dated now.
void saveObjectWithTypeToAlbumCompletion(const std::shared_ptr<tov::PhotoLibrary>& library, const SaveObject& object,
    uint64_t type, const std::string& albumTitle, ResultCompletion completion)
{
    auto report = [completion](bool success, const std::optional<tov::Error>& error) {
        if (completion)
            completion(success, error);
    };
    if (!canAccessPhotoAlbum(*library))
        return report(false, noAccessError());
    if (!objectMatchesType(object, type))
        return report(false, mismatchError(type));
    saveCore(
        library, object, std::nullopt, std::nullopt, type, albumTitle,
        [report](const std::string&) { report(true, std::nullopt); },
        [report](const tov::Error& error) { report(false, error); });
}

// A null image needs no check here: it reaches the type check of the typed save and comes back as
// a mismatch error.
void saveImageToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library, std::shared_ptr<const tov::Image> image,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure)
{
    saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(library, std::move(image), std::nullopt, std::nullopt,
        kSaveTypeImage, albumTitle, std::move(completion), std::move(failure));
}

// The file is handed to the library by path, so nothing is decoded or encoded here, unlike the
// route for an image object.
void saveImageWithImageUrlWithLocationCreationDateToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& imageURL, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure)
{
    saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(library, imageURL, location, creationDate,
        kSaveTypeImageFile, albumTitle, std::move(completion), std::move(failure));
}

// For callers that need only the outcome; the identifier of the new asset is dropped.
void saveImageWithImageUrlToAlbumCompletion(const std::shared_ptr<tov::PhotoLibrary>& library, const std::string& imageURL,
    const std::string& albumTitle, ResultCompletion completion)
{
    saveObjectWithTypeToAlbumCompletion(library, imageURL, kSaveTypeImageFile, albumTitle, std::move(completion));
}

// On success the completion gets a null asset and the media URL, as for any video type.
void saveVideoWithUrlToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library, const std::string& videoURL,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure)
{
    saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(library, videoURL, std::nullopt, std::nullopt,
        kSaveTypeVideoFile, albumTitle, std::move(completion), std::move(failure));
}

// Leaves out the media request that the other video save makes, so success is reported once the
// asset is stored and the album step is done.
void saveVideoWithUrlToAlbumCompletion(const std::shared_ptr<tov::PhotoLibrary>& library, const std::string& videoURL,
    const std::string& albumTitle, ResultCompletion completion)
{
    saveObjectWithTypeToAlbumCompletion(library, videoURL, kSaveTypeVideoFile, albumTitle, std::move(completion));
}

// The bytes go into the creation request as they are, without the PNG or JPEG choice made for an
// image object.
void saveImageDataToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library, std::vector<uint8_t> data,
    const std::string& albumTitle, SavedCompletion completion, FailureBlock failure)
{
    saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(library, std::move(data), std::nullopt, std::nullopt,
        kSaveTypeImageData, albumTitle, std::move(completion), std::move(failure));
}

// Stores the video first and deals with the album afterwards. Refused access calls failure at
// once, on the caller's thread and with no error value; the later answers come on the main queue.
void saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& videoURL, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    bool favorite, const std::string& albumTitle, AssetCompletion completion, OptionalFailureBlock failure)
{
    auto succeed = [completion](std::shared_ptr<const tov::PhotoAsset> asset) {
        if (completion)
            completion(std::move(asset));
    };
    auto fail = [failure](std::optional<tov::Error> error) {
        if (failure)
            failure(std::move(error));
    };
    if (!canAccessPhotoAlbum(*library))
        return fail(std::nullopt);
    saveVideoWithUrlLocationCreationDateFavoriteCompletion(library, videoURL, location, creationDate, favorite,
        [library, albumTitle, succeed, fail](std::shared_ptr<const tov::PhotoAsset> asset, std::optional<tov::Error> error) {
            // The error can be absent here, for example when the retries ran out, so failure must
            // cope with an empty optional.
            if (!asset)
                return fail(std::move(error));
            if (albumTitle.empty())
                return succeed(asset);
            // Finding or creating the album waits for a library change: never on the
            // main thread. Every answer hops back to the main queue.
            tov::DispatchQueue::global()->async([library, albumTitle, asset, succeed, fail] {
                auto album = createNewAlbumCalled(*library, albumTitle);
                if (!album) {
                    tov::logLine("ZKOSCustomPhotoCataAlbum: no album \"" + albumTitle + "\" could be found or created; the video was saved without it");
                    tov::dispatchAsyncMain([succeed, asset] { succeed(asset); });
                    return;
                }
                library->performChanges(
                    [album, asset] {
                        // The fetched asset is at hand, so it is added directly; saveCore has only
                        // the identifier at this point.
                        if (auto request = tov::AssetCollectionChangeRequest::changeRequestForAssetCollection(*album))
                            request->addAssets({ asset });
                    },
                    [asset, succeed, fail](bool added, std::optional<tov::Error> addError) {
                        logChangeResult(added, addError);
                        tov::dispatchAsyncMain([added, addError, asset, succeed, fail] {
                            // When the add fails, the video itself is already in the library, so
                            // repeating the whole save would store it a second time.
                            if (added)
                                succeed(asset);
                            else
                                fail(addError);
                        });
                    });
            });
        });
}

// Creates the video asset and waits for it to become fetchable. It does not look at the access
// status itself; the album variant above does so before calling.
void saveVideoWithUrlLocationCreationDateFavoriteCompletion(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& videoURL, const std::optional<tov::GeoLocation>& location, const std::optional<double>& creationDate,
    bool favorite, AssetErrorCompletion completion)
{
    auto identifier = std::make_shared<std::string>();
    std::string path = pathFromURL(videoURL);
    library->performChanges(
        [identifier, path, location, creationDate, favorite] {
            auto request = tov::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path);
            if (auto placeholder = request->placeholderForCreatedAsset())
                *identifier = placeholder->localIdentifier;
            if (location)
                request->setLocation(location);
            request->setCreationDate(creationDate.value_or(nowSince1970()));
            request->setFavorite(favorite);
        },
        [library, identifier, completion](bool success, std::optional<tov::Error> error) {
            // The rest moves to the main queue, where the retry timer also runs, so the completion
            // is called there in each case.
            tov::dispatchAsyncMain([library, identifier, completion, success, error] {
                // Polling starts only when someone waits for the asset. A success without an
                // identifier falls through and is answered with a null asset.
                if (success && completion && !identifier->empty()) {
                    fetchAssetByIocalIdentifierRetryCountCompletion(library, *identifier, kNewVideoFetchRetries, completion);
                    return;
                }
                if (error)
                    tov::logLine(error->localizedDescription());
                if (completion)
                    completion(nullptr, error);
            });
        });
}

// Fetches at once, then again through a timer with the count lowered by one, until the asset
// appears or the count reaches 0. A count of 2 allows three fetches, at about 0, 0.5 and 1 second.
// The timer does not block the main queue between tries.
void fetchAssetByIocalIdentifierRetryCountCompletion(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::string& localIdentifier, int64_t retryCount, AssetErrorCompletion completion)
{
    auto asset = fetchAsset(localIdentifier);
    if (!asset && retryCount > 0) {
        tov::DispatchQueue::main()->after(kNewVideoFetchInterval, [library, localIdentifier, retryCount, completion] {
            fetchAssetByIocalIdentifierRetryCountCompletion(library, localIdentifier, retryCount - 1, completion);
        });
        return;
    }
    // Reached with the asset or with the tries used up. The second case gives a null asset and no
    // error, so the caller must test the asset.
    if (completion)
        completion(asset, std::nullopt);
}

void deleteAssetsCompletionHandler(const std::shared_ptr<tov::PhotoLibrary>& library,
    const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets, ResultCompletion completion)
{
    if (!canAccessPhotoAlbum(*library))
        return;
    // The list is captured by value, so the assets stay alive until the library runs the block.
    library->performChanges([assets] { tov::AssetChangeRequest::deleteAssets(assets); },
        [completion](bool success, std::optional<tov::Error> error) {
            if (!completion)
                return;
            // Moves the answer to the main queue, unlike the typed saves, which answer on the
            // queue they were called back on.
            tov::dispatchAsyncMain([completion, success, error] { completion(success, error); });
        });
}

} // namespace ZKOSCustomPhotoCataAlbum
