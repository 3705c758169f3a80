#pragma once

// One asset as the index stores it: what the platform shows of an asset plus the
// library's bookkeeping (stored file, import order, cloud state, deletion date).
// Plain value, copied freely between threads.

#include "platform/photos/GeoLocation.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/photos/ProbedMedia.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

struct AssetRecord {
    // Import order; never reused, so it also orders assets that share a date.
    int64_t sequence { 0 };
    std::string localIdentifier;
    AssetMediaType mediaType { AssetMediaType::Unknown };
    uint64_t mediaSubtypes { 0 };
    // Display-oriented (EXIF orientation and video rotation already applied).
    int64_t pixelWidth { 0 };
    int64_t pixelHeight { 0 };
    double duration { 0 };
    double frameRate { 0 };
    // EXIF orientation code of the stored image (1 = up).
    int64_t orientation { 1 };
    // Seconds since 1970-01-01 UTC.
    std::optional<double> creationDate;
    std::optional<double> modificationDate;
    double addedDate { 0 };
    std::optional<GeoLocation> location;
    bool favorite { false };
    bool hidden { false };
    // The name the file had when it came in, case kept. Data only, never a path.
    std::string originalFilename;
    // The generated name of the file in the library's media (or offloaded) folder.
    std::string storedFilename;
    uint64_t fileSize { 0 };
    std::string uniformTypeIdentifier;
    bool cloudOnly { false };
    std::optional<double> deletedDate;
};

// The facts a probe found, as a new asset's record keeps them; the creation date and
// location only when the file's metadata has them.
inline void takeProbedFacts(AssetRecord& record, const ProbedMedia& probed)
{
    record.mediaType = probed.mediaType;
    record.pixelWidth = probed.pixelWidth;
    record.pixelHeight = probed.pixelHeight;
    record.duration = probed.duration;
    record.frameRate = probed.frameRate;
    record.orientation = probed.orientation;
    if (record.mediaType == AssetMediaType::Video && record.frameRate >= kHighFrameRateThreshold)
        record.mediaSubtypes |= AssetMediaSubtype::VideoHighFrameRate;
    record.creationDate = probed.creationDate;
    record.location = probed.location;
    record.uniformTypeIdentifier = probed.uniformTypeIdentifier;
}

} // namespace tov
