// The service object, its settings, photo-library access, and the listing of albums
// and assets. Images, data, byte counts and saving are in ZKOSFenwaImageIccpManagerMedia.cpp.

#include "picker/service/ZKOSFenwaImageIccpManager.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Screens wider than this are tablets, whose thumbnails are drawn at 1.5 pixels per point.
constexpr double kTabletScreenWidth = 700;
// The grid's outer margins (12 points in all) and the gap at each cell (4 points).
constexpr double kGridMargins = 12;
constexpr double kCellGap = 4;

// The service's three process-wide values; every user of the service shares them.
std::mutex g_screenMutex;
// Guarded by g_screenMutex.
double g_referenceWidth = 0;
double g_scale = 2;
tov::Size g_thumbnailSize;
// The screen's own pixels per point, which a thumbnail must fill to look sharp.
double g_pixelScale = 2;

std::mutex g_managerMutex;
// Guarded by g_managerMutex.
std::shared_ptr<ZKOSFenwaImageIccpManager> g_manager;

std::shared_ptr<tov::PhotoLibrary> library()
{
    return tov::PhotoLibrary::sharedPhotoLibrary();
}

}

// What the asset filters read, taken once per listing so that a listing on a worker
// sees one consistent set of values.
struct ZKOSFenwaImageIccpManager::Filters {
    std::shared_ptr<FenwaImagePickerControllerDelegate> delegate;
    bool allowPickingVideo { false };
    bool allowPickingImage { false };
    bool hideWhenCanNotSelect { false };
    int64_t minPhotoWidthSelectable { 0 };
    int64_t minPhotoHeightSelectable { 0 };
};

std::shared_ptr<ZKOSFenwaImageIccpManager> ZKOSFenwaImageIccpManager::manager()
{
    std::lock_guard lock(g_managerMutex);
    if (!g_manager) {
        g_manager = std::make_shared<ZKOSFenwaImageIccpManager>();
        g_manager->configFenwaScreenWidth();
    }
    return g_manager;
}

void ZKOSFenwaImageIccpManager::deallocManager()
{
    std::lock_guard lock(g_managerMutex);
    g_manager.reset();
}

ZKOSFenwaImageIccpManager::ZKOSFenwaImageIccpManager() = default;

// MARK: Settings

ZKOSFenwaImageIccpManager::Settings ZKOSFenwaImageIccpManager::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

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

void ZKOSFenwaImageIccpManager::setPhotoWidth(double value)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings.photoWidth = value;
    }
    std::lock_guard lock(g_screenMutex);
    g_referenceWidth = value * 0.5;
}

int64_t ZKOSFenwaImageIccpManager::columnNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.columnNumber;
}

void ZKOSFenwaImageIccpManager::setColumnNumber(int64_t value)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings.columnNumber = value;
    }
    configFenwaScreenWidth();
    const double screenWidth = tov::Device::current().screenWidth;
    std::lock_guard lock(g_screenMutex);
    // No columns means no grid to size; the last thumbnail size stays.
    if (value > 0) {
        const double side = g_scale * ((screenWidth - kGridMargins) / static_cast<double>(value) - kCellGap);
        g_thumbnailSize = { side, side };
    }
}

void ZKOSFenwaImageIccpManager::loadSortPreferences(const tov::UserDefaults& defaults)
{
    std::lock_guard lock(m_mutex);
    // A stored order that is none of the three (another version's, a hand-edited one)
    // sorts as the default does.
    const int64_t sort = defaults.integerForKey(kSortTypeKey);
    m_settings.assetSort = sort >= kSortByCreationDate && sort <= kSortBySize ? sort : kSortByCreationDate;
    m_settings.sortAsc = defaults.boolForKey(kSortAscKey);
}

double ZKOSFenwaImageIccpManager::referenceWidth()
{
    std::lock_guard lock(g_screenMutex);
    return g_referenceWidth;
}

double ZKOSFenwaImageIccpManager::screenScale()
{
    std::lock_guard lock(g_screenMutex);
    return g_scale;
}

tov::Size ZKOSFenwaImageIccpManager::thumbnailSize()
{
    std::lock_guard lock(g_screenMutex);
    return g_thumbnailSize;
}

void ZKOSFenwaImageIccpManager::configFenwaScreenWidth()
{
    const auto device = tov::Device::current();
    const double screenWidth = device.screenWidth;
    const double pixelScale = device.scale > 0 ? device.scale : 2.0;
    std::lock_guard lock(g_screenMutex);
    g_referenceWidth = screenWidth;
    g_scale = screenWidth > kTabletScreenWidth ? 1.5 : 2.0;
    g_pixelScale = pixelScale;
}

double ZKOSFenwaImageIccpManager::screenPixelScale()
{
    std::lock_guard lock(g_screenMutex);
    return g_pixelScale;
}

void ZKOSFenwaImageIccpManager::setScreenPixelScale(double scale)
{
    if (!(scale > 0))
        return;
    std::lock_guard lock(g_screenMutex);
    g_pixelScale = scale;
}

// MARK: Access

bool ZKOSFenwaImageIccpManager::authorizationStatusAuthorized()
{
    if (isPreviewNetworkImage())
        return true;
    auto photos = library();
    if (!photos)
        return false;
    const auto status = photos->authorizationStatus();
    if (status == tov::AuthorizationStatus::NotDetermined)
        requestAuthorizationWithCompletion(nullptr);
    return status == tov::AuthorizationStatus::Authorized;
}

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
        auto answered = [completion = std::move(completion)](tov::AuthorizationStatus) mutable {
            tov::dispatchAsyncMain([completion = std::move(completion)] {
                if (completion)
                    completion();
            });
        };
        if (photos)
            photos->requestAuthorization(std::move(answered));
        else
            answered(tov::AuthorizationStatus::NotDetermined);
    });
}

// MARK: Fetch options

tov::FetchOptions ZKOSFenwaImageIccpManager::fetchOptionsFor(const Settings& settings, const FenwaImagePickerConfig::Values& config)
{
    tov::FetchOptions options;
    if (!config.allowPickingVideo)
        options.mediaType = tov::AssetMediaType::Image;
    if (!config.allowPickingImage)
        options.mediaType = tov::AssetMediaType::Video;
    if (!settings.sortAscendingByModificationDate) {
        const bool ascending = settings.sortAsc;
        switch (settings.assetSort) {
        case kSortByCreationDate:
            options.sortDescriptors = { { tov::AssetSortKey::CreationDate, ascending } };
            break;
        case kSortByModificationDate:
            options.sortDescriptors = { { tov::AssetSortKey::ModificationDate, ascending } };
            break;
        case kSortBySize:
            options.sortDescriptors = { { tov::AssetSortKey::Duration, ascending }, { tov::AssetSortKey::PixelWidth, ascending },
                { tov::AssetSortKey::PixelHeight, ascending } };
            break;
        default:
            break;
        }
    }
    return options;
}

// MARK: Albums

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
    const auto options = fetchOptionsFor(settings(), FenwaImagePickerConfig::sharedInstance()->snapshot());
    const auto smartAlbums = tov::AssetCollection::fetchAssetCollectionsWithType(tov::AssetCollectionType::SmartAlbum,
        tov::AssetCollectionSubtype::Any);
    for (const auto& collection : smartAlbums) {
        if (!collection || collection->estimatedAssetCount == 0 || !isCameraRollAlbum(*collection))
            continue;
        auto result = tov::PhotoAsset::fetchAssetsInAssetCollection(*collection, options);
        auto model = modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(std::move(result), collection, true,
            needFetchAssets, options);
        if (completion)
            completion(std::move(model));
        return;
    }
    // An empty library has no camera roll: the completion is not called.
}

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
    const auto config = FenwaImagePickerConfig::sharedInstance()->snapshot();
    const auto options = fetchOptionsFor(settings(), config);
    const auto delegate = pickerDelegate().lock();
    const std::string appAlbumName = config.appAlbumName.value_or(std::string());

    using tov::AssetCollection;
    using tov::AssetCollectionSubtype;
    using tov::AssetCollectionType;
    const tov::FetchResult<AssetCollection> lists[] = {
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::AlbumMyPhotoStream),
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::Any),
        AssetCollection::fetchTopLevelUserCollections(),
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::AlbumSyncedAlbum),
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::AlbumCloudShared),
    };

    AlbumModels albums;
    for (const auto& list : lists) {
        for (const auto& collection : list) {
            if (!collection)
                continue;
            const bool cameraRoll = isCameraRollAlbum(*collection);
            if (collection->estimatedAssetCount == 0 && !cameraRoll)
                continue;
            auto result = tov::PhotoAsset::fetchAssetsInAssetCollection(*collection, options);
            if (result.empty() && !cameraRoll)
                continue;
            if (delegate) {
                if (auto allowed = delegate->isAlbumCanSelectResult(collection->localizedTitle, result); allowed && !*allowed)
                    continue;
            }
            const auto subtype = collection->assetCollectionSubtype;
            if (subtype == AssetCollectionSubtype::SmartAlbumAllHidden || subtype == AssetCollectionSubtype::SmartAlbumRecentlyDeleted)
                continue;

            if (cameraRoll) {
                albums.insert(albums.begin(),
                    modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(std::move(result), collection, true, needFetchAssets, options));
            } else if (!appAlbumName.empty() && collection->localizedTitle == appAlbumName) {
                albums.insert(albums.begin(),
                    modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(std::move(result), collection, false, needFetchAssets, options));
            } else {
                albums.push_back(
                    modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(std::move(result), collection, false, needFetchAssets, options));
            }
        }
    }
    if (completion)
        completion(std::move(albums));
}

std::shared_ptr<ZKOSFenwaAlbumIccpModel> ZKOSFenwaImageIccpManager::modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(
    tov::FetchResult<tov::PhotoAsset> result, std::shared_ptr<const tov::AssetCollection> collection, bool isCameraRoll,
    bool needFetchAssets, const tov::FetchOptions& options)
{
    auto model = ZKOSFenwaAlbumIccpModel::create();
    const auto count = static_cast<int64_t>(result.count());
    model->setResultNeedFetchAssets(std::move(result), needFetchAssets);
    model->name = collection ? collection->localizedTitle : std::string();
    model->collection = std::move(collection);
    model->options = options;
    model->isCameraRoll = isCameraRoll;
    model->count = count;
    return model;
}

// MARK: Assets

ZKOSFenwaImageIccpManager::Filters ZKOSFenwaImageIccpManager::filtersSnapshot(bool allowPickingVideo, bool allowPickingImage) const
{
    std::lock_guard lock(m_mutex);
    return { m_pickerDelegate.lock(), allowPickingVideo, allowPickingImage, m_settings.hideWhenCanNotSelect,
        m_settings.minPhotoWidthSelectable, m_settings.minPhotoHeightSelectable };
}

void ZKOSFenwaImageIccpManager::getAssetsFromFetchResultAllowPickingVideoAllowPickingImageCompletion(
    const tov::FetchResult<tov::PhotoAsset>& result, bool allowPickingVideo, bool allowPickingImage,
    const std::function<void(AssetModels)>& completion)
{
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setAllowPickingVideo(allowPickingVideo);
    config->setAllowPickingImage(allowPickingImage);
    getAssetsFromFetchResultCompletion(result, completion);
}

void ZKOSFenwaImageIccpManager::getAssetsFromFetchResultCompletion(const tov::FetchResult<tov::PhotoAsset>& result,
    const std::function<void(AssetModels)>& completion)
{
    const auto config = FenwaImagePickerConfig::sharedInstance()->snapshot();
    const auto filters = filtersSnapshot(config.allowPickingVideo, config.allowPickingImage);
    AssetModels models;
    models.reserve(result.count());
    for (const auto& asset : result) {
        if (auto model = modelWithFilters(asset, filters))
            models.push_back(std::move(model));
    }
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
    auto model = modelWithFilters(result.objectAtIndex(index), filtersSnapshot(config.allowPickingVideo, config.allowPickingImage));
    if (completion)
        completion(std::move(model));
}

std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaImageIccpManager::assetModelWithAssetAllowPickingVideoAllowPickingImage(
    const AssetPointer& asset, bool allowPickingVideo, bool allowPickingImage)
{
    return modelWithFilters(asset, filtersSnapshot(allowPickingVideo, allowPickingImage));
}

std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaImageIccpManager::modelWithFilters(const AssetPointer& asset, const Filters& filters)
{
    if (!asset)
        return nullptr;
    if (filters.delegate) {
        // The newer display question alone decides when implemented.
        auto allowed = filters.delegate->isAssetCanBeDisplayed(*asset);
        if (!allowed)
            allowed = filters.delegate->isAssetCanSelect(*asset);
        if (allowed && !*allowed)
            return nullptr;
    }

    const auto type = getAssetType(*asset);
    if (type == FenwaAssetModelMediaType::Video && !filters.allowPickingVideo)
        return nullptr;
    if ((type == FenwaAssetModelMediaType::Photo || type == FenwaAssetModelMediaType::PhotoGif) && !filters.allowPickingImage)
        return nullptr;

    if (filters.hideWhenCanNotSelect
        && (asset->pixelWidth < filters.minPhotoWidthSelectable || asset->pixelHeight < filters.minPhotoHeightSelectable))
        return nullptr;

    const int64_t seconds = type == FenwaAssetModelMediaType::Video ? roundedDurationSeconds(asset->duration) : 0;
    return ZKOSFenwaAssetIccpModel::modelWithAssetTypeTimeLength(asset, type, getNewTimeFromDurationSecond(seconds));
}

std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaImageIccpManager::createModelWithAsset(const AssetPointer& asset)
{
    if (!asset)
        return nullptr;
    const auto type = getAssetType(*asset);
    const int64_t seconds = type == FenwaAssetModelMediaType::Video ? roundedDurationSeconds(asset->duration) : 0;
    return ZKOSFenwaAssetIccpModel::modelWithAssetTypeTimeLength(asset, type, getNewTimeFromDurationSecond(seconds));
}

bool ZKOSFenwaImageIccpManager::isGifAsset(const tov::PhotoAsset& asset)
{
    // A GIF is a GIF whatever the case of its extension: "a.gif" as well as "A.GIF".
    const std::string name = asset.valueForKey("filename");
    if (name.size() < 3)
        return false;
    std::string tail = name.substr(name.size() - 3);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::toupper(c); });
    return tail == "GIF";
}

FenwaAssetModelMediaType ZKOSFenwaImageIccpManager::getAssetType(const tov::PhotoAsset& asset)
{
    switch (asset.mediaType) {
    case tov::AssetMediaType::Video:
        return FenwaAssetModelMediaType::Video;
    case tov::AssetMediaType::Audio:
        return FenwaAssetModelMediaType::Audio;
    case tov::AssetMediaType::Image:
        return isGifAsset(asset) ? FenwaAssetModelMediaType::PhotoGif : FenwaAssetModelMediaType::Photo;
    default:
        return FenwaAssetModelMediaType::Photo;
    }
}

int64_t ZKOSFenwaImageIccpManager::roundedDurationSeconds(double seconds)
{
    // What "%0.0f" prints: nearest, an exact half to the even neighbour (the default
    // floating-point rounding mode).
    if (!std::isfinite(seconds))
        return 0;
    return static_cast<int64_t>(std::nearbyint(seconds));
}

std::string ZKOSFenwaImageIccpManager::getNewTimeFromDurationSecond(int64_t seconds)
{
    if (seconds <= 9)
        return "0:0" + std::to_string(seconds);
    if (seconds <= 59)
        return "0:" + std::to_string(seconds);
    const int64_t minutes = seconds / 60;
    const int64_t rest = seconds % 60;
    return std::to_string(minutes) + (rest <= 9 ? ":0" : ":") + std::to_string(rest);
}

tov::AssetCollectionSubtype ZKOSFenwaImageIccpManager::cameraRollSubtypeForSystemVersion(const std::string& version)
{
    std::string digits;
    for (char c : version) {
        if (c != '.')
            digits.push_back(c);
    }
    if (digits.size() < 2)
        digits += "00";
    else if (digits.size() == 2)
        digits += "0";
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    // Systems 8.0.0 to 8.0.2 had no user library album; "Recently Added" stood for it.
    if (number >= 800 && number <= 802)
        return tov::AssetCollectionSubtype::SmartAlbumRecentlyAdded;
    return tov::AssetCollectionSubtype::SmartAlbumUserLibrary;
}

bool ZKOSFenwaImageIccpManager::isCameraRollAlbum(const tov::AssetCollection& collection)
{
    return collection.assetCollectionSubtype == cameraRollSubtypeForSystemVersion(tov::Device::current().systemVersion);
}

bool ZKOSFenwaImageIccpManager::isVideo(const tov::PhotoAsset& asset)
{
    return asset.mediaType == tov::AssetMediaType::Video;
}

bool ZKOSFenwaImageIccpManager::isPhotoSelectableWithAsset(const tov::PhotoAsset& asset) const
{
    const auto current = settings();
    return asset.pixelWidth >= current.minPhotoWidthSelectable && asset.pixelHeight >= current.minPhotoHeightSelectable;
}

bool ZKOSFenwaImageIccpManager::isAssetCannotBeSelected(const tov::PhotoAsset& asset) const
{
    if (auto delegate = pickerDelegate().lock()) {
        if (auto allowed = delegate->isAssetCanBeSelected(asset))
            return !*allowed;
    }
    return false;
}
