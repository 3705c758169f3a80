#pragma once

// Private entry points of the image codecs, one source file per format. Decoders
// take the whole encoded file and return an image at the requested scale; encoders
// take an Up image's ARGB32 surface. Thread-safe: no shared state.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Image.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tov::codec {

enum class ImageFormat {
    Unknown,
    Jpeg,
    Png,
    Gif,
    Heif,
};

ImageFormat sniffImageFormat(std::span<const uint8_t> data);

ErrorOr<std::shared_ptr<Image>> decodeJpeg(std::span<const uint8_t> data, double scale);
ErrorOr<std::shared_ptr<Image>> decodePng(std::span<const uint8_t> data, double scale);
ErrorOr<std::shared_ptr<Image>> decodeGif(std::span<const uint8_t> data, double scale);
ErrorOr<std::shared_ptr<Image>> decodeHeif(std::span<const uint8_t> data, double scale);

// libjpeg quality: round(quality x 100) clamped to 1..100 (NaN gives the lowest).
int jpegQualityFromUnit(double quality);
ErrorOr<std::vector<uint8_t>> encodeJpeg(cairo_surface_t* surface, double quality);
ErrorOr<std::vector<uint8_t>> encodePng(cairo_surface_t* surface);

// The orientation (1..8) in an APP1 segment's payload ("Exif\0\0" and a TIFF
// header); 0 when it is not EXIF, has no orientation, or is malformed. Reads only
// inside the payload whatever its offsets claim.
int exifOrientationFromApp1(std::span<const uint8_t> payload);

} // namespace tov::codec
