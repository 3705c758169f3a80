#pragma once

// Reads when and where a media file was made from its own metadata: EXIF
// DateTimeOriginal (with OffsetTimeOriginal when present) and GPS for JPEG and HEIC
// photos (libexif; libheif hands over a HEIC's EXIF block), and QuickTime/MP4 creation
// dates and ISO 6709 locations (libavformat's metadata). Missing or unreadable
// metadata yields nothing, never an error. Stateless; any thread.

#include "platform/photos/GeoLocation.h"

#include <optional>
#include <string>

namespace tov {

class MediaMetadataReader {
public:
    struct Metadata {
        // Seconds since 1970-01-01 UTC.
        std::optional<double> creationDate;
        std::optional<GeoLocation> location;
    };

    static Metadata readImageMetadata(const std::string& path);
    static Metadata readMovieMetadata(const std::string& path);

    // "+37.3318-122.0312+010.000/" and the like; nothing when malformed.
    static std::optional<GeoLocation> parseISO6709(const std::string& text);
    // "2023-05-01T12:34:56.000000Z", "2023-05-01T14:34:56+0200", "2023-05-01 12:34:56";
    // without a zone the time reads as UTC.
    static std::optional<double> parseISO8601(const std::string& text);
    // EXIF "YYYY:MM:DD HH:MM:SS" with an optional "+HH:MM" offset (else UTC).
    static std::optional<double> parseExifDate(const std::string& text, const std::string& offset);
};

} // namespace tov
