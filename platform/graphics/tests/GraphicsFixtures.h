#pragma once

// Media fixtures the graphics tests make for themselves: marker images, EXIF
// orientation segments patched into our own JPEGs, GIFs from FFmpeg's GIF encoder
// and HEIC files from libheif's encoder. Test thread only.

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tov::test {

// A kWidth x kHeight Up image, light grey, with a red block in its stored top-left
// corner and a blue block in its stored top-right corner (kBlock pixels square).
inline constexpr int kMarkerWidth = 64;
inline constexpr int kMarkerHeight = 32;
inline constexpr int kMarkerBlock = 12;
std::shared_ptr<Image> makeMarkerImage();

// A filled image of the given pixel size and colour.
std::shared_ptr<Image> makeSolidImage(int width, int height, const Color& color, double scale = 1.0);
// Deterministic noise, for codecs whose output size depends on detail.
std::shared_ptr<Image> makeNoiseImage(int width, int height);

// The JPEG with an APP1 EXIF segment holding only the orientation tag, inserted
// right after the start-of-image marker, in big- or little-endian TIFF order.
std::vector<uint8_t> withExifOrientation(const std::vector<uint8_t>& jpeg, int exifOrientation, bool bigEndian);
// An APP1 payload ("Exif\0\0" + TIFF) with one IFD0 entry, for parser tests.
std::vector<uint8_t> exifPayload(int exifOrientation, bool bigEndian);

// An animated GIF of the frames (all the same size), each shown for its delay in
// centiseconds; made with FFmpeg's GIF encoder (3-3-2 bit colours) and muxer.
std::vector<uint8_t> encodeGif(const std::vector<std::shared_ptr<Image>>& frames, const std::vector<int>& delaysInCentiseconds);

// A HEIC of the image (Up), stored with the given EXIF-numbered orientation as
// rotation and mirror boxes; empty bytes and a reason when no HEVC encoder exists.
struct HeicResult {
    std::vector<uint8_t> bytes;
    std::string skipReason;
};
HeicResult encodeHeic(const Image& image, int exifOrientation);

// Compares colours within a tolerance per component (lossy codecs, filtering).
bool colorsNear(const Color& a, const Color& b, double tolerance = 0.12);

// A bitmap context of the image's size and scale with the image drawn into it
// upright, for reading its pixels back with colorAt.
std::unique_ptr<BitmapContext> renderUpright(const Image& image);

} // namespace tov::test
