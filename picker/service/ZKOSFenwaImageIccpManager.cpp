// The service object: its settings and photo-library access; every other call hands
// a snapshot of the settings to the collaborator that does the work.

#include "picker/service/ZKOSFenwaImageIccpManager.h"

#include "picker/service/FenwaAssetMediaRules.h"
#include "picker/service/FenwaPickerScreenMetrics.h"
#include "picker/service/internal/FenwaVideoRotation.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/photos/PhotoLibrary.h"

#include <utility>

namespace {

// The album poster is drawn at this width (points).
constexpr double kPosterWidth = 80;

// Guards the pointer to the shared instance, not the settings inside it, which have a mutex of
// their own.
std::mutex g_managerMutex;
// Guarded by g_managerMutex.
std::shared_ptr<ZKOSFenwaImageIccpManager> g_manager;

// Asked for anew at each use and possibly null, so the callers below test the pointer first.
std::shared_ptr<tov::PhotoLibrary> library()
{
    return tov::PhotoLibrary::sharedPhotoLibrary();
}

// Screen figures live in this shared object and not in the manager's settings, so the static size
// functions work without a manager instance and dropping the manager does not reset them.
FenwaPickerScreenMetrics& metrics()
{
    return FenwaPickerScreenMetrics::shared();
}

}

// Creates the instance on first use. The lock covers both the test and the creation, so two
// threads that arrive together get the same object. The mutex is not recursive, so nothing called
// while it is held may come back to manager().
std::shared_ptr<ZKOSFenwaImageIccpManager> ZKOSFenwaImageIccpManager::manager()
{
    std::lock_guard lock(g_managerMutex);
    if (!g_manager) {
        g_manager = std::make_shared<ZKOSFenwaImageIccpManager>();
        // Runs before the pointer is handed out, so that no caller gets a manager while the screen
        // figures are still unset.
        g_manager->configFenwaScreenWidth();
    }
    return g_manager;
}

// Drops the shared reference only. Whoever still holds the pointer keeps a working object with its
// old settings, while the next manager() call makes a new one with default settings. If this was
// the last reference, the object is destroyed under the lock.
void ZKOSFenwaImageIccpManager::deallocManager()
{
    std::lock_guard lock(g_managerMutex);
    g_manager.reset();
}

ZKOSFenwaImageIccpManager::ZKOSFenwaImageIccpManager() = default;

// MARK: Settings

ZKOSFenwaImageIccpManager::Settings ZKOSFenwaImageIccpManager::settings() const
{
    // The whole struct is copied under one lock, so its fields belong to the same moment and the
    // caller can go on without holding the mutex.
    std::lock_guard lock(m_mutex);
    return m_settings;
}

// The delegate is held weakly, so the picker's delegate is not kept alive by this object; callers
// must lock the pointer and accept null.
std::weak_ptr<FenwaImagePickerControllerDelegate> ZKOSFenwaImageIccpManager::pickerDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_pickerDelegate;
}

void ZKOSFenwaImageIccpManager::setPickerDelegate(std::weak_ptr<FenwaImagePickerControllerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_pickerDelegate = std::move(delegate);
}

// Defines a getter and setter pair that each take the lock and copy the value. The getter's name
// is also the name of the field in Settings, so the two must be renamed together. Reading two
// settings through two getters takes the lock twice and can mix old and new values; settings()
// avoids that.
#define TOV_MANAGER_SETTING(Type, getter, setter)      \
    Type ZKOSFenwaImageIccpManager::getter() const     \
    {                                                  \
        std::lock_guard lock(m_mutex);                 \
        return m_settings.getter;                      \
    }                                                  \
    void ZKOSFenwaImageIccpManager::setter(Type value) \
    {                                                  \
        std::lock_guard lock(m_mutex);                 \
        m_settings.getter = value;                     \
    }

// The photo width and the column number are written out by hand further down, because their
// setters also have to update the screen metrics.
TOV_MANAGER_SETTING(bool, shouldFixOrientation, setShouldFixOrientation)
TOV_MANAGER_SETTING(bool, isPreviewNetworkImage, setIsPreviewNetworkImage)
TOV_MANAGER_SETTING(double, photoPreviewMaxWidth, setPhotoPreviewMaxWidth)
TOV_MANAGER_SETTING(bool, sortAscendingByModificationDate, setSortAscendingByModificationDate)
TOV_MANAGER_SETTING(int64_t, assetSort, setAssetSort)
TOV_MANAGER_SETTING(bool, sortAsc, setSortAsc)
TOV_MANAGER_SETTING(int64_t, minPhotoWidthSelectable, setMinPhotoWidthSelectable)
TOV_MANAGER_SETTING(int64_t, minPhotoHeightSelectable, setMinPhotoHeightSelectable)
TOV_MANAGER_SETTING(bool, hideWhenCanNotSelect, setHideWhenCanNotSelect)

#undef TOV_MANAGER_SETTING

double ZKOSFenwaImageIccpManager::photoWidth() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.photoWidth;
}

// The inner block ends the lock before the metrics are called, so this object's mutex is not held
// while other code runs.
void ZKOSFenwaImageIccpManager::setPhotoWidth(double value)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings.photoWidth = value;
    }
    // The reference width is half the photo width: setting 600 stores 600 here and gives the
    // metrics 300.
    metrics().setReferenceWidth(value * 0.5);
}

int64_t ZKOSFenwaImageIccpManager::columnNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.columnNumber;
}

// Stores the value, then updates the metrics in two steps: the device's current width and scale
// first, the column count second. The count is thus the last thing applied, on top of fresh screen
// figures.
void ZKOSFenwaImageIccpManager::setColumnNumber(int64_t value)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings.columnNumber = value;
    }
    configFenwaScreenWidth();
    metrics().setColumnCount(value, tov::Device::current().screenWidth);
}

void ZKOSFenwaImageIccpManager::loadSortPreferences(const tov::UserDefaults& defaults)
{
    // Held over both assignments, so that a settings() copy cannot pair the new sort order with
    // the old direction.
    std::lock_guard lock(m_mutex);
    // A stored order that is none of the three (another version's, a hand-edited one)
    // sorts as the default does.
    const int64_t sort = defaults.integerForKey(kSortTypeKey);
    // The range test relies on the order codes being consecutive, with creation date the lowest
    // and size the highest. A code added outside that range would be replaced by creation date
    // until the bounds are moved.
    m_settings.assetSort = sort >= kSortByCreationDate && sort <= kSortBySize ? sort : kSortByCreationDate;
    m_settings.sortAsc = defaults.boolForKey(kSortAscKey);
}

double ZKOSFenwaImageIccpManager::referenceWidth()
{
    return metrics().referenceWidth();
}

double ZKOSFenwaImageIccpManager::screenScale()
{
    return metrics().scale();
}

tov::Size ZKOSFenwaImageIccpManager::thumbnailSize()
{
    return metrics().thumbnailSize();
}

// Reads the device each time instead of remembering its width. It runs when the shared manager is
// created and again whenever the column number is set.
void ZKOSFenwaImageIccpManager::configFenwaScreenWidth()
{
    const auto device = tov::Device::current();
    metrics().configure(device.screenWidth, device.scale);
}

double ZKOSFenwaImageIccpManager::screenPixelScale()
{
    return metrics().pixelScale();
}

void ZKOSFenwaImageIccpManager::setScreenPixelScale(double scale)
{
    metrics().setPixelScale(scale);
}

// MARK: Access

bool ZKOSFenwaImageIccpManager::authorizationStatusAuthorized()
{
    // Network previews need no photo library, so this answers true before the library is opened or
    // the user is asked.
    if (isPreviewNetworkImage())
        return true;
    auto photos = library();
    if (!photos)
        return false;
    const auto status = photos->authorizationStatus();
    // The first call starts the system's question but does not wait for it. It still returns
    // false, and since no completion is passed, the caller has to ask for the status again later
    // to learn the answer.
    if (status == tov::AuthorizationStatus::NotDetermined)
        requestAuthorizationWithCompletion(nullptr);
    // A status of Limited is not equal to Authorized and gives false here;
    // authorizationStatusLimited() tests for that case separately.
    return status == tov::AuthorizationStatus::Authorized;
}

// Asks for the read and write access level explicitly. Without a library the answer is false.
bool ZKOSFenwaImageIccpManager::authorizationStatusLimited()
{
    auto photos = library();
    return photos && photos->authorizationStatusForAccessLevel(tov::AccessLevel::ReadWrite) == tov::AuthorizationStatus::Limited;
}

void ZKOSFenwaImageIccpManager::requestAuthorizationWithCompletion(std::function<void()> completion)
{
    // The library is taken now and held by the task: the question goes to the library
    // the caller saw, and a task that runs late never opens another one.
    tov::DispatchQueue::global(tov::QueuePriority::Default)->async([photos = library(), completion = std::move(completion)]() mutable {
        // The handler moves the completion onward when it runs, so it is good for one answer. The
        // status it receives is dropped: the completion runs on the main queue and must read the
        // status itself if it needs it.
        auto answered = [completion = std::move(completion)](tov::AuthorizationStatus) mutable {
            tov::dispatchAsyncMain([completion = std::move(completion)] {
                if (completion)
                    completion();
            });
        };
        // Without a library the handler is called directly, so a waiting caller still gets its
        // completion instead of hanging.
        if (photos)
            photos->requestAuthorization(std::move(answered));
        else
            answered(tov::AuthorizationStatus::NotDetermined);
    });
}

// MARK: Listing

tov::FetchOptions ZKOSFenwaImageIccpManager::fetchOptionsFor(const Settings& settings, const FenwaImagePickerConfig::Values& config)
{
    // The two flags are both bools with video before image, so swapping them would compile
    // unnoticed. The same holds for the order inside the braces: modification-date flag, sort
    // order, direction.
    return FenwaAlbumQuery::fetchOptions(config.allowPickingVideo, config.allowPickingImage,
        { settings.sortAscendingByModificationDate, settings.assetSort, settings.sortAsc });
}

// Collects everything a listing needs before it starts: the configuration as one snapshot, the
// settings as one copy, the system version, the delegate and the app album's name. A setter called
// during the listing therefore does not change these copied values halfway through. The delegate
// may be null, and an unset album name becomes an empty string.
FenwaAlbumQuery ZKOSFenwaImageIccpManager::albumQuery() const
{
    const auto config = FenwaImagePickerConfig::sharedInstance()->snapshot();
    return { fetchOptionsFor(settings(), config), tov::Device::current().systemVersion, pickerDelegate().lock(),
        config.appAlbumName.value_or(std::string()) };
}

// Takes the delegate and the size limits under a single lock, reading the members directly because
// the getters lock the same mutex. The media flags come from the caller, which lets one call
// filter differently from the shared configuration.
FenwaAssetFilter ZKOSFenwaImageIccpManager::filterSnapshot(bool allowPickingVideo, bool allowPickingImage) const
{
    std::lock_guard lock(m_mutex);
    return { m_pickerDelegate.lock(), allowPickingVideo, allowPickingImage, m_settings.hideWhenCanNotSelect,
        m_settings.minPhotoWidthSelectable, m_settings.minPhotoHeightSelectable };
}

// The flags are written to the shared configuration first, because the listing reads them from
// there. They stay set afterwards: passing false for video here also leaves videos out of a later
// getAllAlbumsWithFetchAssetsCompletion() until the flag is changed.
void ZKOSFenwaImageIccpManager::getCameraRollAlbumAllowPickingImageNeedFetchAssetsCompletion(bool allowPickingVideo,
    bool allowPickingImage, bool needFetchAssets, const std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel>)>& completion)
{
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setAllowPickingVideo(allowPickingVideo);
    config->setAllowPickingImage(allowPickingImage);
    getCameraRollAlbumWithFetchAssetsCompletion(needFetchAssets, completion);
}

void ZKOSFenwaImageIccpManager::getCameraRollAlbumWithFetchAssetsCompletion(bool needFetchAssets,
    const std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel>)>& completion)
{
    // An empty library has no camera roll: the completion is not called.
    auto model = albumQuery().cameraRoll(needFetchAssets);
    // The completion runs on the calling thread before this function returns.
    if (model && completion)
        completion(std::move(model));
}

// Gives the camera roll album without listing its assets, so a screen can open on it and list
// later; its isListed() tells the two states apart.
void ZKOSFenwaImageIccpManager::getCameraRollAlbumUnlistedCompletion(
    const std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel>)>& completion)
{
    // An empty library has no camera roll: the completion is not called.
    auto model = albumQuery().cameraRollUnlisted();
    if (model && completion)
        completion(std::move(model));
}

// Stores both flags in the shared configuration before listing, with the same lasting effect as in
// the camera roll variant.
void ZKOSFenwaImageIccpManager::getAllAlbumsAllowPickingImageNeedFetchAssetsCompletion(bool allowPickingVideo,
    bool allowPickingImage, bool needFetchAssets, const std::function<void(AlbumModels)>& completion)
{
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setAllowPickingVideo(allowPickingVideo);
    config->setAllowPickingImage(allowPickingImage);
    getAllAlbumsWithFetchAssetsCompletion(needFetchAssets, completion);
}

void ZKOSFenwaImageIccpManager::getAllAlbumsWithFetchAssetsCompletion(bool needFetchAssets,
    const std::function<void(AlbumModels)>& completion)
{
    auto albums = albumQuery().allAlbums(needFetchAssets);
    // Unlike the camera roll calls, this one also reports an empty list, so a caller can rely on
    // being called back.
    if (completion)
        completion(std::move(albums));
}

std::shared_ptr<ZKOSFenwaAlbumIccpModel> ZKOSFenwaImageIccpManager::modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(
    tov::FetchResult<tov::PhotoAsset> result, std::shared_ptr<const tov::AssetCollection> collection, bool isCameraRoll,
    bool needFetchAssets, const tov::FetchOptions& options)
{
    // Works from the options passed in and reads neither the settings nor the shared
    // configuration.
    return FenwaAlbumQuery::albumModel(std::move(result), std::move(collection), isCameraRoll, needFetchAssets, options);
}

void ZKOSFenwaImageIccpManager::getAssetsFromFetchResultAllowPickingVideoAllowPickingImageCompletion(
    const tov::FetchResult<tov::PhotoAsset>& result, bool allowPickingVideo, bool allowPickingImage,
    const std::function<void(AssetModels)>& completion)
{
    // These flags outlast the call too, since the filter below is built from the shared
    // configuration.
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setAllowPickingVideo(allowPickingVideo);
    config->setAllowPickingImage(allowPickingImage);
    getAssetsFromFetchResultCompletion(result, completion);
}

// Turns a fetch result into asset models, filtered by the configuration's media flags and by this
// object's delegate and size limits, all read once before the loop over the assets begins.
void ZKOSFenwaImageIccpManager::getAssetsFromFetchResultCompletion(const tov::FetchResult<tov::PhotoAsset>& result,
    const std::function<void(AssetModels)>& completion)
{
    const auto config = FenwaImagePickerConfig::sharedInstance()->snapshot();
    auto models = FenwaAlbumQuery::assetsIn(result, filterSnapshot(config.allowPickingVideo, config.allowPickingImage));
    // Must stay synchronous: ZKOSFenwaAlbumIccpModel passes a completion that captures its own
    // this and recounts its selection right after the call returns. A later callback would leave
    // that count on the old models and could reach a destroyed album.
    if (completion)
        completion(std::move(models));
}

void ZKOSFenwaImageIccpManager::getAssetFromFetchResultAtIndexAllowPickingVideoAllowPickingImageCompletion(
    const tov::FetchResult<tov::PhotoAsset>& result, size_t index, bool allowPickingVideo, bool allowPickingImage,
    const std::function<void(std::shared_ptr<ZKOSFenwaAssetIccpModel>)>& completion)
{
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setAllowPickingVideo(allowPickingVideo);
    config->setAllowPickingImage(allowPickingImage);
    getAssetFromFetchResultAtIndexCompletion(result, index, completion);
}

void ZKOSFenwaImageIccpManager::getAssetFromFetchResultAtIndexCompletion(const tov::FetchResult<tov::PhotoAsset>& result,
    size_t index, const std::function<void(std::shared_ptr<ZKOSFenwaAssetIccpModel>)>& completion)
{
    const auto config = FenwaImagePickerConfig::sharedInstance()->snapshot();
    // The index is passed on as it is, so the caller must keep it below the count of the result.
    // The filter is built anew for this one asset; for many assets the listing call above builds
    // it once.
    auto model = filterSnapshot(config.allowPickingVideo, config.allowPickingImage).modelForAsset(result.objectAtIndex(index));
    if (completion)
        completion(std::move(model));
}

// Here the flags hold for this call alone and the shared configuration is left untouched, unlike
// in the fetch result variants that take flags.
std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaImageIccpManager::assetModelWithAssetAllowPickingVideoAllowPickingImage(
    const AssetPointer& asset, bool allowPickingVideo, bool allowPickingImage)
{
    return filterSnapshot(allowPickingVideo, allowPickingImage).modelForAsset(asset);
}

// Skips the filter: neither the delegate, the size limits nor the media flags are consulted.
std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaImageIccpManager::createModelWithAsset(const AssetPointer& asset)
{
    return FenwaAssetMediaRules::modelForAsset(asset);
}

// MARK: Media rules

bool ZKOSFenwaImageIccpManager::isGifAsset(const tov::PhotoAsset& asset)
{
    return FenwaAssetMediaRules::isGifAsset(asset);
}

FenwaAssetModelMediaType ZKOSFenwaImageIccpManager::getAssetType(const tov::PhotoAsset& asset)
{
    return FenwaAssetMediaRules::mediaTypeOf(asset);
}

int64_t ZKOSFenwaImageIccpManager::roundedDurationSeconds(double seconds)
{
    return FenwaAssetMediaRules::roundedDurationSeconds(seconds);
}

std::string ZKOSFenwaImageIccpManager::getNewTimeFromDurationSecond(int64_t seconds)
{
    return FenwaAssetMediaRules::durationText(seconds);
}

tov::AssetCollectionSubtype ZKOSFenwaImageIccpManager::cameraRollSubtypeForSystemVersion(const std::string& version)
{
    return FenwaAssetMediaRules::cameraRollSubtypeForSystemVersion(version);
}

bool ZKOSFenwaImageIccpManager::isCameraRollAlbum(const tov::AssetCollection& collection)
{
    // The system version is passed along because which collection subtype counts as the camera
    // roll depends on it.
    return FenwaAssetMediaRules::isCameraRollAlbum(collection, tov::Device::current().systemVersion);
}

bool ZKOSFenwaImageIccpManager::isVideo(const tov::PhotoAsset& asset)
{
    return FenwaAssetMediaRules::isVideo(asset);
}

bool ZKOSFenwaImageIccpManager::isPhotoSelectableWithAsset(const tov::PhotoAsset& asset) const
{
    // Borrows the listing's filter for its size limits, with both media types allowed so that
    // neither flag stands in the way.
    return filterSnapshot(true, true).isLargeEnough(asset);
}

// The delegate's answer is optional, and the result is its inverse: allowed gives false, refused
// gives true. With no delegate, or one that gives no answer, the asset counts as selectable.
bool ZKOSFenwaImageIccpManager::isAssetCannotBeSelected(const tov::PhotoAsset& asset) const
{
    if (auto delegate = pickerDelegate().lock()) {
        if (auto allowed = delegate->isAssetCanBeSelected(asset))
            return !*allowed;
    }
    return false;
}

std::string ZKOSFenwaImageIccpManager::getBytesFromDataLength(int64_t dataLength)
{
    return FenwaAssetMediaRules::byteCountText(dataLength);
}

// MARK: Display images

tov::Size ZKOSFenwaImageIccpManager::targetSizeForPhotoWidth(double photoWidth, int64_t assetPixelWidth, int64_t assetPixelHeight,
    double photoPreviewMaxWidth)
{
    // The preview limit is a parameter because this function is static and cannot read it from the
    // settings.
    return metrics().targetSizeForPhotoWidth(photoWidth, assetPixelWidth, assetPixelHeight, photoPreviewMaxWidth);
}

double ZKOSFenwaImageIccpManager::defaultPhotoWidth() const
{
    return metrics().defaultPhotoWidth(photoPreviewMaxWidth());
}

// The shorter variants fill in what the caller left out, here the default width, no progress
// handler and network access allowed, and all end in the full variant that builds the request.
tov::ImageRequestID ZKOSFenwaImageIccpManager::getPhotoWithAssetCompletion(const AssetPointer& asset, PhotoCompletion completion)
{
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

tov::ImageRequestID ZKOSFenwaImageIccpManager::getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
    const AssetPointer& asset, double photoWidth, PhotoCompletion completion, ProgressHandler progressHandler, bool networkAccessAllowed)
{
    // Without an asset no request is made and the completion is not called, so callers must look
    // at the returned id.
    if (!asset)
        return kNoRequest;
    // One copy serves the whole request, so the preview limit and the orientation choice come from
    // the same moment.
    const auto current = settings();
    FenwaImageRequestPipeline::DisplayRequest request;
    request.target = targetSizeForPhotoWidth(photoWidth, asset->pixelWidth, asset->pixelHeight, current.photoPreviewMaxWidth);
    request.fixUpright = current.shouldFixOrientation;
    // The configuration stores the negative form of this choice, hence the inversion:
    // notScaleImage true gives scaleDownloads false.
    request.scaleDownloads = !FenwaImagePickerConfig::sharedInstance()->notScaleImage();
    request.networkAccessAllowed = networkAccessAllowed;
    return FenwaImageRequestPipeline::requestDisplayImage(asset, request, std::move(completion), std::move(progressHandler));
}

// Fetches the picture for an album's row. An empty or unlisted album returns kNoRequest without
// calling the completion, so the row needs its own placeholder.
tov::ImageRequestID ZKOSFenwaImageIccpManager::getPostImageWithAlbumModelCompletion(const ZKOSFenwaAlbumIccpModel& album,
    std::function<void(ImagePointer)> completion)
{
    const auto& result = album.result();
    if (result.empty())
        return kNoRequest;
    // Picks the end of the list by the sort flag: from assets A, B, C it takes C when the flag is
    // ascending and A otherwise.
    const auto asset = sortAscendingByModificationDate() ? result.lastObject() : result.firstObject();
    // The request goes through the shared instance, so the orientation setting and preview limit
    // used are that instance's, while the sort flag above was read from this object.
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
    return FenwaImageRequestPipeline::requestImageData(asset, std::move(completion), std::move(progressHandler));
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoWithAssetCompletion(const AssetPointer& asset,
    OriginalPhotoCompletion completion)
{
    // Adapts the three-argument callback to the two-argument one by dropping the last flag; a
    // caller that needs it uses the variant with the new completion.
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

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoWithAssetProgressHandlerNewCompletion(const AssetPointer& asset,
    ProgressHandler progressHandler, PhotoCompletion completion)
{
    // The orientation setting is read now and passed by value, so changing it later does not
    // affect a request already under way.
    return FenwaImageRequestPipeline::requestOriginalPhoto(asset, shouldFixOrientation(), std::move(progressHandler),
        std::move(completion));
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoDataWithAssetCompletion(const AssetPointer& asset,
    OriginalDataCompletion completion)
{
    return getOriginalPhotoDataWithAssetProgressHandlerCompletion(asset, nullptr, std::move(completion));
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getOriginalPhotoDataWithAssetProgressHandlerCompletion(const AssetPointer& asset,
    ProgressHandler progressHandler, OriginalDataCompletion completion)
{
    return FenwaImageRequestPipeline::requestOriginalData(asset, std::move(progressHandler), std::move(completion));
}

void ZKOSFenwaImageIccpManager::getPhotosBytesWithArrayCompletion(const AssetModels& models,
    std::function<void(std::string totalBytes)> completion)
{
    FenwaImageRequestPipeline::countBytes(models, std::move(completion));
}

// MARK: Image utilities

ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::scaleImageToSize(const ImagePointer& image, tov::Size size)
{
    return FenwaImageRequestPipeline::scaleImageToSize(image, size);
}

// With the setting off, the very same image pointer is returned and not a copy; with it on, the
// result is the redrawn image.
ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::fixOrientation(const ImagePointer& image) const
{
    return shouldFixOrientation() ? redrawUpright(image) : image;
}

// Redraws whatever the orientation setting says; fixOrientation() is the variant that respects it.
ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::redrawUpright(const ImagePointer& image)
{
    return FenwaImageRequestPipeline::redrawUpright(image);
}

// MARK: Videos

tov::ImageRequestID ZKOSFenwaImageIccpManager::getVideoWithAssetCompletion(const AssetPointer& asset, VideoCompletion completion)
{
    return getVideoWithAssetProgressHandlerCompletion(asset, {}, std::move(completion));
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getVideoWithAssetProgressHandlerCompletion(const AssetPointer& asset,
    ProgressHandler progressHandler, VideoCompletion completion)
{
    return FenwaVideoExporter::requestPlayerItem(asset, std::move(progressHandler), std::move(completion));
}

int ZKOSFenwaImageIccpManager::degressFromVideoFileWithAsset(tov::Asset& asset)
{
    return FenwaVideoRotation::degreesOfFirstVideoTrack(asset);
}

tov::VideoComposition ZKOSFenwaImageIccpManager::fixedCompositionWithAsset(const std::shared_ptr<tov::Asset>& asset)
{
    return FenwaVideoRotation::fixedCompositionWithAsset(asset);
}

void ZKOSFenwaImageIccpManager::getVideoOutputPathWithAssetSuccessFailure(const AssetPointer& asset, ExportSuccess success,
    ExportFailure failure)
{
    // Each shorter export call adds one default and passes on: this one the medium preset, the
    // next a zero time range.
    getVideoOutputPathWithAssetPresetNameSuccessFailure(asset, tov::kAssetExportPresetMediumQuality, std::move(success), std::move(failure));
}

void ZKOSFenwaImageIccpManager::getVideoOutputPathWithAssetPresetNameSuccessFailure(const AssetPointer& asset,
    const std::string& presetName, ExportSuccess success, ExportFailure failure)
{
    // A zero range is empty, which the exporter takes as the whole video.
    getVideoOutputPathWithAssetPresetNameTimeRangeSuccessFailure(asset, presetName, tov::TimeRange::zero(), std::move(success),
        std::move(failure));
}

void ZKOSFenwaImageIccpManager::getVideoOutputPathWithAssetPresetNameTimeRangeSuccessFailure(const AssetPointer& asset,
    const std::string& presetName, const tov::TimeRange& timeRange, ExportSuccess success, ExportFailure failure)
{
    FenwaVideoExporter::exportVideo(asset, presetName, timeRange, std::move(success), std::move(failure));
}

ZKOSFenwaImageIccpManager::ImagePointer ZKOSFenwaImageIccpManager::getImageWithVideoURL(const std::string& path)
{
    return FenwaVideoExporter::firstFrameOfVideoFile(path);
}

tov::ErrorOr<std::string> ZKOSFenwaImageIccpManager::getVideoOutputPath()
{
    return FenwaVideoExporter::reserveOutputPath();
}

// MARK: Saving

void ZKOSFenwaImageIccpManager::savePhotoWithImageCompletion(const ImagePointer& image, SaveCompletion completion)
{
    // No setting is applied on the save path: the image is handed on as given, even when
    // shouldFixOrientation is on. An absent location is passed as nullopt, and the variant with a
    // location takes the same route.
    FenwaLibrarySaver::savePhoto(image, std::nullopt, std::move(completion));
}

void ZKOSFenwaImageIccpManager::savePhotoWithImageLocationCompletion(const ImagePointer& image, std::optional<tov::GeoLocation> location,
    SaveCompletion completion)
{
    FenwaLibrarySaver::savePhoto(image, location, std::move(completion));
}

void ZKOSFenwaImageIccpManager::saveVideoWithUrlCompletion(const std::string& path, SaveCompletion completion)
{
    FenwaLibrarySaver::saveVideo(path, std::nullopt, std::move(completion));
}

void ZKOSFenwaImageIccpManager::saveVideoWithUrlLocationCompletion(const std::string& path, std::optional<tov::GeoLocation> location,
    SaveCompletion completion)
{
    FenwaLibrarySaver::saveVideo(path, location, std::move(completion));
}

void ZKOSFenwaImageIccpManager::fetchAssetByIocalIdentifierRetryCountCompletion(const std::string& localIdentifier, int retryCount,
    SaveCompletion completion)
{
    // The retry count is passed on unchanged, and the repeated lookups are the saver's work, so
    // this object keeps no state for them.
    FenwaLibrarySaver::fetchAssetWithRetries(localIdentifier, retryCount, std::move(completion));
}
