#pragma once

// What the library learns about a media file before it takes it in: its kind, its
// display-oriented size, duration and frame rate, its type, and the creation date and
// location its metadata carries (none when it carries none). Plain value.

#include "platform/photos/GeoLocation.h"
#include "platform/photos/PhotosTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

struct ProbedMedia {
    AssetMediaType mediaType { AssetMediaType::Unknown };
    int64_t pixelWidth { 0 };
    int64_t pixelHeight { 0 };
    double duration { 0 };
    double frameRate { 0 };
    // EXIF orientation code (1 = up) for images.
    int64_t orientation { 1 };
    // "public.jpeg", "public.png", "com.compuserve.gif", "public.heic",
    // "public.mpeg-4", "com.apple.quicktime-movie"...
    std::string uniformTypeIdentifier;
    // Lower-case extension that fits the content ("jpg", "mov"...).
    std::string preferredExtension;
    std::optional<double> creationDate;
    std::optional<GeoLocation> location;
};

} // namespace tov
