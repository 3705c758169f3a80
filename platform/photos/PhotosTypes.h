#pragma once

// The photo library's enumerations, numbered as the phone platform numbers them so
// that code comparing against raw values (a media type of 2, a limited status of 4,
// subtype 209 for the camera roll) reads the same here. Plain values, any thread.

#include <cstdint>
#include <limits>

namespace tov {

enum class AssetMediaType : int64_t {
    Unknown = 0,
    Image = 1,
    Video = 2,
    Audio = 3,
};

// Bit flags of PhotoAsset::mediaSubtypes.
namespace AssetMediaSubtype {
inline constexpr uint64_t None = 0;
inline constexpr uint64_t PhotoPanorama = 1 << 0;
inline constexpr uint64_t PhotoHDR = 1 << 1;
inline constexpr uint64_t PhotoScreenshot = 1 << 2;
inline constexpr uint64_t PhotoLive = 1 << 3;
inline constexpr uint64_t VideoStreamed = 1 << 16;
inline constexpr uint64_t VideoHighFrameRate = 1 << 17;
inline constexpr uint64_t VideoTimelapse = 1 << 18;
}

// Videos at or above this frame rate are recorded as high-frame-rate ("slow motion").
inline constexpr double kHighFrameRateThreshold = 100.0;

enum class AuthorizationStatus : int64_t {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
    Limited = 4,
};

enum class AccessLevel : int64_t {
    AddOnly = 1,
    ReadWrite = 2,
};

enum class AssetCollectionType : int64_t {
    Album = 1,
    SmartAlbum = 2,
    Moment = 3,
};

enum class AssetCollectionSubtype : int64_t {
    AlbumRegular = 2,
    AlbumSyncedEvent = 3,
    AlbumSyncedFaces = 4,
    AlbumSyncedAlbum = 5,
    AlbumImported = 6,
    AlbumMyPhotoStream = 100,
    AlbumCloudShared = 101,
    SmartAlbumGeneric = 200,
    SmartAlbumPanoramas = 201,
    SmartAlbumVideos = 202,
    SmartAlbumFavorites = 203,
    SmartAlbumTimelapses = 204,
    SmartAlbumAllHidden = 205,
    SmartAlbumRecentlyAdded = 206,
    SmartAlbumBursts = 207,
    SmartAlbumSlomoVideos = 208,
    SmartAlbumUserLibrary = 209,
    SmartAlbumRecentlyDeleted = 1000000201,
    Any = std::numeric_limits<int32_t>::max(),
};

enum class AssetResourceType : int64_t {
    Photo = 1,
    Video = 2,
    Audio = 3,
    AlternatePhoto = 4,
    FullSizePhoto = 5,
    FullSizeVideo = 6,
};

// Image requests.
enum class ImageContentMode : int64_t {
    AspectFit = 0,
    AspectFill = 1,
};
enum class ImageRequestDeliveryMode : int64_t {
    Opportunistic = 0,
    HighQualityFormat = 1,
    FastFormat = 2,
};
enum class ImageRequestResizeMode : int64_t {
    None = 0,
    Fast = 1,
    Exact = 2,
};
enum class ImageRequestVersion : int64_t {
    Current = 0,
    Unadjusted = 1,
    Original = 2,
};

// Video requests.
enum class VideoRequestDeliveryMode : int64_t {
    Automatic = 0,
    HighQualityFormat = 1,
    MediumQualityFormat = 2,
    FastFormat = 3,
};
enum class VideoRequestVersion : int64_t {
    Current = 0,
    Original = 1,
};

// Every image, data and video request gets a positive id; 0 is never handed out.
using ImageRequestID = int32_t;
inline constexpr ImageRequestID kInvalidImageRequestID = 0;

// Error domains and codes of the library.
inline constexpr const char* kPhotosErrorDomain = "PHPhotosErrorDomain";
inline constexpr const char* kCloudPhotoLibraryErrorDomain = "CloudPhotoLibraryErrorDomain";
namespace PhotosErrorCode {
inline constexpr int64_t Internal = -1;
inline constexpr int64_t UserCancelled = 3072;
inline constexpr int64_t LibraryVolumeOffline = 3114;
inline constexpr int64_t RelinquishingLibraryBundleToWriter = 3142;
inline constexpr int64_t SwitchingSystemPhotoLibrary = 3143;
inline constexpr int64_t NetworkAccessRequired = 3164;
inline constexpr int64_t IdentifierNotFound = 3201;
inline constexpr int64_t InvalidResource = 3300;
inline constexpr int64_t AccessRestricted = 3310;
inline constexpr int64_t AccessUserDenied = 3311;
inline constexpr int64_t InvalidParameter = 3900;
}
// The cloud stand-in's download failure (a network error while fetching the original).
inline constexpr int64_t kCloudDownloadFailedCode = 1005;

} // namespace tov
