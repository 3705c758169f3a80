#pragma once

// One photo, video or audio item of the photo library: an immutable snapshot of its
// values at fetch time (fetch again after a change to see new values). Held by
// shared_ptr; readable from any thread. Two snapshots of one asset compare equal.
// The static fetches read the shared library (PhotoLibrary::sharedPhotoLibrary).

#include "platform/photos/FetchOptions.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/GeoLocation.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/photos/internal/AssetRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class AssetCollection;
class PhotoLibrary;

class PhotoAsset {
public:
    static std::shared_ptr<const PhotoAsset> create(AssetRecord record, std::weak_ptr<PhotoLibrary> library);

    // Stable across restarts and rescans; the key other stores keep.
    std::string localIdentifier;
    AssetMediaType mediaType { AssetMediaType::Unknown };
    uint64_t mediaSubtypes { 0 };
    // Display-oriented: a portrait photo or a rotated video reads as taller than wide.
    int64_t pixelWidth { 0 };
    int64_t pixelHeight { 0 };
    // Seconds; 0 for photos.
    double duration { 0 };
    // Seconds since 1970-01-01 UTC.
    std::optional<double> creationDate;
    std::optional<double> modificationDate;
    std::optional<GeoLocation> location;
    bool favorite { false };
    bool hidden { false };

    // Key-value reading as the platform allows it: "filename" is the original file
    // name as imported (case kept); unknown keys read as "".
    std::string valueForKey(const std::string& key) const;

    bool operator==(const PhotoAsset& other) const { return localIdentifier == other.localIdentifier; }

    // The library's own bookkeeping for this asset (stored file, cloud state...).
    const AssetRecord& record() const { return m_record; }
    std::shared_ptr<PhotoLibrary> photoLibrary() const { return m_library.lock(); }

    static FetchResult<PhotoAsset> fetchAssetsWithOptions(const FetchOptions& options = {});
    static FetchResult<PhotoAsset> fetchAssetsWithMediaType(AssetMediaType mediaType, const FetchOptions& options = {});
    static FetchResult<PhotoAsset> fetchAssetsInAssetCollection(const AssetCollection& collection, const FetchOptions& options = {});
    // In the order given, unless the options sort; unknown identifiers are left out.
    static FetchResult<PhotoAsset> fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers, const FetchOptions& options = {});

private:
    PhotoAsset() = default;
    AssetRecord m_record;
    std::weak_ptr<PhotoLibrary> m_library;
};

} // namespace tov
