#pragma once

// The app's one photo-library service (manager()). It lists albums and assets in the
// user's sort order with the picker's media-type filter and its delegate's filters,
// answers photo-library access, turns assets into display images, thumbnails,
// original photos and data with iCloud download, adds up byte counts, and saves new
// photos and videos into the library.
//
// It holds the settings and hands the work to its collaborators, each usable alone:
// FenwaAlbumQuery (albums and asset listings), FenwaAssetFilter and
// FenwaAssetMediaRules (what is shown, media kinds, duration and size texts),
// FenwaPickerScreenMetrics (thumbnail and request sizes), FenwaImageRequestPipeline
// (images, data and byte counts), FenwaVideoExporter (player items, exports) and
// FenwaLibrarySaver (saving).
//
// Threads: settings are written on the main thread and read by listings and requests
// that run on global queues, so they sit behind a mutex and every call works on a
// snapshot taken when it starts. Listing runs synchronously on the caller's thread and
// completes before it returns. Image and data completions run where the photo library
// delivers them (the main queue); the progress handlers this service moves, and the
// save results, run on the main queue. Lives for the process.

#include "picker/service/FenwaAlbumQuery.h"
#include "picker/service/FenwaAssetFilter.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/FenwaImageRequestPipeline.h"
#include "picker/service/FenwaLibrarySaver.h"
#include "picker/service/FenwaVideoExporter.h"
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoComposition.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/GeoLocation.h"
#include "platform/photos/ImageRequestOptions.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZKOSFenwaImageIccpManager : public std::enable_shared_from_this<ZKOSFenwaImageIccpManager> {
public:
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;
    using AlbumModels = std::vector<std::shared_ptr<ZKOSFenwaAlbumIccpModel>>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using ImagePointer = std::shared_ptr<tov::Image>;
    using ProgressHandler = tov::RequestProgressHandler;
    using PhotoCompletion = FenwaImageRequestPipeline::PhotoCompletion;
    using OriginalPhotoCompletion = std::function<void(ImagePointer photo, const tov::RequestInfo& info)>;
    using ImageDataCompletion = FenwaImageRequestPipeline::ImageDataCompletion;
    using OriginalDataCompletion = FenwaImageRequestPipeline::OriginalDataCompletion;
    using SaveCompletion = FenwaLibrarySaver::SaveCompletion;
    using ExportSuccess = FenwaVideoExporter::ExportSuccess;
    using ExportFailure = FenwaVideoExporter::ExportFailure;

    // The request identifier answered when no request was made.
    static constexpr tov::ImageRequestID kNoRequest = FenwaImageRequestPipeline::kNoRequest;
    // The user's sort choice, as the grid stores it.
    static constexpr const char* kSortTypeKey = "Key_PhotoLibrary_Sort_Type";
    static constexpr const char* kSortAscKey = "Key_PhotoLibrary_Sort_Asc";
    // assetSort codes.
    static constexpr int64_t kSortByCreationDate = FenwaAlbumQuery::kSortByCreationDate;
    static constexpr int64_t kSortByModificationDate = FenwaAlbumQuery::kSortByModificationDate;
    static constexpr int64_t kSortBySize = FenwaAlbumQuery::kSortBySize;

    struct Settings {
        bool shouldFixOrientation { false };
        bool isPreviewNetworkImage { false };
        double photoPreviewMaxWidth { 0 };
        double photoWidth { 0 };
        int64_t columnNumber { 0 };
        bool sortAscendingByModificationDate { false };
        int64_t assetSort { 0 };
        bool sortAsc { false };
        int64_t minPhotoWidthSelectable { 0 };
        int64_t minPhotoHeightSelectable { 0 };
        bool hideWhenCanNotSelect { false };
    };

    // The single service, created on first use; reading the screen on creation.
    static std::shared_ptr<ZKOSFenwaImageIccpManager> manager();
    // Forgets the single service; the next manager() makes a new one.
    static void deallocManager();

    // Settings. Plain values behind the mutex; settings() is one consistent snapshot.
    Settings settings() const;
    std::weak_ptr<FenwaImagePickerControllerDelegate> pickerDelegate() const;
    void setPickerDelegate(std::weak_ptr<FenwaImagePickerControllerDelegate> delegate);
    bool shouldFixOrientation() const;
    void setShouldFixOrientation(bool value);
    bool isPreviewNetworkImage() const;
    void setIsPreviewNetworkImage(bool value);
    double photoPreviewMaxWidth() const;
    void setPhotoPreviewMaxWidth(double value);
    double photoWidth() const;
    // Also sets the reference width to half of it.
    void setPhotoWidth(double value);
    int64_t columnNumber() const;
    // Also recomputes the reference width, the scale and the thumbnail size from the screen.
    void setColumnNumber(int64_t value);
    bool sortAscendingByModificationDate() const;
    void setSortAscendingByModificationDate(bool value);
    int64_t assetSort() const;
    void setAssetSort(int64_t value);
    bool sortAsc() const;
    void setSortAsc(bool value);
    int64_t minPhotoWidthSelectable() const;
    void setMinPhotoWidthSelectable(int64_t value);
    int64_t minPhotoHeightSelectable() const;
    void setMinPhotoHeightSelectable(int64_t value);
    bool hideWhenCanNotSelect() const;
    void setHideWhenCanNotSelect(bool value);
    // Reads the sort the user chose last (kSortTypeKey, kSortAscKey) into assetSort and sortAsc.
    void loadSortPreferences(const tov::UserDefaults& defaults);

    // The process-wide values shared by every user of the service.
    static double referenceWidth();
    static double screenScale();
    // The main screen's own pixels per point (3 on the phone): the device's, until the
    // grid, which draws on the screen, tells the screen's own.
    static double screenPixelScale();
    static void setScreenPixelScale(double scale);
    // Square, in pixels: the size of every grid and list thumbnail (at least the
    // requested width at screenPixelScale, see targetSizeForPhotoWidth).
    static tov::Size thumbnailSize();
    // Reference width = the screen's width; scale 2, or 1.5 on screens wider than 700
    // points; the screen's pixel scale.
    void configFenwaScreenWidth();

    // Access.
    bool authorizationStatusAuthorized();
    bool authorizationStatusLimited();
    // Asks from a default-priority global queue; the completion (may be empty) runs on main.
    void requestAuthorizationWithCompletion(std::function<void()> completion);

    // The media-type filter of the configuration and the user's sort, as fetch options.
    static tov::FetchOptions fetchOptionsFor(const Settings& settings, const FenwaImagePickerConfig::Values& config);

    // Albums. These run synchronously and call the completion before returning.
    void getCameraRollAlbumWithFetchAssetsCompletion(bool needFetchAssets,
        const std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel>)>& completion);
    // The camera roll without its result (FenwaAlbumQuery::cameraRollUnlisted): cheap
    // enough for the main thread, since no asset is listed.
    void getCameraRollAlbumUnlistedCompletion(const std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel>)>& completion);
    void getCameraRollAlbumAllowPickingImageNeedFetchAssetsCompletion(bool allowPickingVideo, bool allowPickingImage,
        bool needFetchAssets, const std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel>)>& completion);
    void getAllAlbumsWithFetchAssetsCompletion(bool needFetchAssets, const std::function<void(AlbumModels)>& completion);
    void getAllAlbumsAllowPickingImageNeedFetchAssetsCompletion(bool allowPickingVideo, bool allowPickingImage,
        bool needFetchAssets, const std::function<void(AlbumModels)>& completion);

    // Assets, in fetch-result order, as the filters allow.
    void getAssetsFromFetchResultCompletion(const tov::FetchResult<tov::PhotoAsset>& result,
        const std::function<void(AssetModels)>& completion);
    void getAssetsFromFetchResultAllowPickingVideoAllowPickingImageCompletion(const tov::FetchResult<tov::PhotoAsset>& result,
        bool allowPickingVideo, bool allowPickingImage, const std::function<void(AssetModels)>& completion);
    // index must be below result.count().
    void getAssetFromFetchResultAtIndexCompletion(const tov::FetchResult<tov::PhotoAsset>& result, size_t index,
        const std::function<void(std::shared_ptr<ZKOSFenwaAssetIccpModel>)>& completion);
    void getAssetFromFetchResultAtIndexAllowPickingVideoAllowPickingImageCompletion(
        const tov::FetchResult<tov::PhotoAsset>& result, size_t index, bool allowPickingVideo, bool allowPickingImage,
        const std::function<void(std::shared_ptr<ZKOSFenwaAssetIccpModel>)>& completion);
    // The model, or null when a filter refuses the asset.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> assetModelWithAssetAllowPickingVideoAllowPickingImage(const AssetPointer& asset,
        bool allowPickingVideo, bool allowPickingImage);
    // A model with media type and duration text and no filters.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> createModelWithAsset(const AssetPointer& asset);
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> modelWithResultCollectionIsCameraRollNeedFetchAssetsOptions(
        tov::FetchResult<tov::PhotoAsset> result, std::shared_ptr<const tov::AssetCollection> collection,
        bool isCameraRoll, bool needFetchAssets, const tov::FetchOptions& options);

    static FenwaAssetModelMediaType getAssetType(const tov::PhotoAsset& asset);
    // A GIF by its original file name, whatever the case of the extension.
    static bool isGifAsset(const tov::PhotoAsset& asset);
    // "0:07", "0:42", "1:05", "75:00".
    static std::string getNewTimeFromDurationSecond(int64_t seconds);
    // The whole seconds shown for a duration: rounded to nearest, an exact half to even.
    static int64_t roundedDurationSeconds(double seconds);
    static bool isCameraRollAlbum(const tov::AssetCollection& collection);
    // Subtype of the camera roll for a system version text: 206 for 8.0.0 to 8.0.2, else 209.
    static tov::AssetCollectionSubtype cameraRollSubtypeForSystemVersion(const std::string& version);
    static bool isVideo(const tov::PhotoAsset& asset);
    bool isPhotoSelectableWithAsset(const tov::PhotoAsset& asset) const;
    bool isAssetCannotBeSelected(const tov::PhotoAsset& asset) const;

    // Display images. The completion may run twice (degraded, then final).
    tov::ImageRequestID getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(const AssetPointer& asset,
        double photoWidth, PhotoCompletion completion, ProgressHandler progressHandler, bool networkAccessAllowed);
    tov::ImageRequestID getPhotoWithAssetCompletionProgressHandlerNetworkAccessAllowed(const AssetPointer& asset,
        PhotoCompletion completion, ProgressHandler progressHandler, bool networkAccessAllowed);
    tov::ImageRequestID getPhotoWithAssetCompletion(const AssetPointer& asset, PhotoCompletion completion);
    tov::ImageRequestID getPhotoWithAssetPhotoWidthCompletion(const AssetPointer& asset, double photoWidth, PhotoCompletion completion);
    // The album's poster at 80 points; kNoRequest for an empty album.
    tov::ImageRequestID getPostImageWithAlbumModelCompletion(const ZKOSFenwaAlbumIccpModel& album,
        std::function<void(ImagePointer)> completion);
    // The pixel size a display request asks for: for small widths the square thumbnail,
    // or the width's own pixels on this screen when those are more.
    static tov::Size targetSizeForPhotoWidth(double photoWidth, int64_t assetPixelWidth, int64_t assetPixelHeight,
        double photoPreviewMaxWidth);
    // The width asked for when the caller gives none.
    double defaultPhotoWidth() const;

    // Image data and original photos, with network access allowed.
    tov::ImageRequestID requestImageDataForAssetCompletionProgressHandler(const AssetPointer& asset,
        ImageDataCompletion completion, ProgressHandler progressHandler);
    tov::ImageRequestID getOriginalPhotoWithAssetCompletion(const AssetPointer& asset, OriginalPhotoCompletion completion);
    tov::ImageRequestID getOriginalPhotoWithAssetNewCompletion(const AssetPointer& asset, PhotoCompletion completion);
    tov::ImageRequestID getOriginalPhotoWithAssetProgressHandlerNewCompletion(const AssetPointer& asset,
        ProgressHandler progressHandler, PhotoCompletion completion);
    tov::ImageRequestID getOriginalPhotoDataWithAssetCompletion(const AssetPointer& asset, OriginalDataCompletion completion);
    tov::ImageRequestID getOriginalPhotoDataWithAssetProgressHandlerCompletion(const AssetPointer& asset,
        ProgressHandler progressHandler, OriginalDataCompletion completion);

    // Byte counts. The completion runs once, after every request has answered.
    void getPhotosBytesWithArrayCompletion(const AssetModels& models, std::function<void(std::string totalBytes)> completion);
    // "0B", "1023B", "1K", "102K", "0.1M".
    static std::string getBytesFromDataLength(int64_t dataLength);

    // Image utilities.
    // The image drawn at exactly size (scale 1) when size is narrower than the image; else the same image.
    static ImagePointer scaleImageToSize(const ImagePointer& image, tov::Size size);
    // The image redrawn upright when shouldFixOrientation is on and it is not up; else the same image.
    ImagePointer fixOrientation(const ImagePointer& image) const;
    static ImagePointer redrawUpright(const ImagePointer& image);

    // A player item of the video, with network access allowed (an iCloud-only video
    // is downloaded first). The item is made and the completion called on the main
    // queue (the toolkit's player items belong to it); progress is moved to main.
    // Without an item, the info carries the error.
    using VideoCompletion = FenwaVideoExporter::VideoCompletion;
    tov::ImageRequestID getVideoWithAssetCompletion(const AssetPointer& asset, VideoCompletion completion);
    tov::ImageRequestID getVideoWithAssetProgressHandlerCompletion(const AssetPointer& asset, ProgressHandler progressHandler,
        VideoCompletion completion);

    // Videos: the rotation of the first video track in degrees (0, 90, 180 or 270).
    static int degressFromVideoFileWithAsset(tov::Asset& asset);
    // A composition that turns the first video track upright (empty for 0 degrees):
    // 30 frames a second, one instruction over the asset, render size swapped for quarter turns.
    static tov::VideoComposition fixedCompositionWithAsset(const std::shared_ptr<tov::Asset>& asset);

    // Exports a library video to a fresh getVideoOutputPath() file (MPEG-4) with the
    // preset (medium quality when empty) over the time range (everything when it is
    // empty). success(path) or failure(message, error) runs once, on main; a failed
    // or cancelled export leaves no file behind.
    void getVideoOutputPathWithAssetSuccessFailure(const AssetPointer& asset, ExportSuccess success, ExportFailure failure);
    void getVideoOutputPathWithAssetPresetNameSuccessFailure(const AssetPointer& asset, const std::string& presetName,
        ExportSuccess success, ExportFailure failure);
    void getVideoOutputPathWithAssetPresetNameTimeRangeSuccessFailure(const AssetPointer& asset, const std::string& presetName,
        const tov::TimeRange& timeRange, ExportSuccess success, ExportFailure failure);
    // The first picture of a video file, upright, or null when none can be made.
    static ImagePointer getImageWithVideoURL(const std::string& path);

    // A fresh name for an exported video in the app's private tmp folder, created
    // exclusively (empty) so that no other writer can take it; the exporter replaces
    // it and removes it on failure.
    static tov::ErrorOr<std::string> getVideoOutputPath();

    // Saving into the library. Results on the main queue.
    void savePhotoWithImageCompletion(const ImagePointer& image, SaveCompletion completion);
    void savePhotoWithImageLocationCompletion(const ImagePointer& image, std::optional<tov::GeoLocation> location,
        SaveCompletion completion);
    void saveVideoWithUrlCompletion(const std::string& path, SaveCompletion completion);
    void saveVideoWithUrlLocationCompletion(const std::string& path, std::optional<tov::GeoLocation> location,
        SaveCompletion completion);
    // Looks a new asset up, trying again every 0.5 s (main queue) while retries remain.
    static void fetchAssetByIocalIdentifierRetryCountCompletion(const std::string& localIdentifier, int retryCount,
        SaveCompletion completion);

    ZKOSFenwaImageIccpManager();

private:
    FenwaAssetFilter filterSnapshot(bool allowPickingVideo, bool allowPickingImage) const;
    // The query of a listing: the configuration's media filter, the user's sort, the delegate.
    FenwaAlbumQuery albumQuery() const;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    Settings m_settings;
    std::weak_ptr<FenwaImagePickerControllerDelegate> m_pickerDelegate;
};
