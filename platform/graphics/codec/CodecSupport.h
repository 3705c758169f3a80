#pragma once

// Private helpers shared by the image codecs: error construction, checked creation
// of the ARGB32 surfaces decoders write into, and alpha premultiplication. Used on
// whatever thread decodes; no state.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Image.h"

#include <bit>
#include <cairo.h>
#include <cstdint>
#include <string>

namespace tov::codec {

Error imageError(ImageErrorCode code, const std::string& description);

// A new, cleared ARGB32 surface, or TooLarge when the size breaks the bounds in
// Image.h, or InvalidArgument for a side below 1. The caller owns the reference.
ErrorOr<cairo_surface_t*> createArgbSurface(int64_t width, int64_t height);

// Converts one row of straight-alpha B, G, R, A bytes (in memory order as cairo's
// ARGB32 on this machine) into premultiplied values, in place.
void premultiplyRow(uint8_t* row, int width);
// The reverse, from a premultiplied ARGB32 row into straight-alpha B, G, R, A bytes.
void unpremultiplyRow(const uint8_t* source, uint8_t* destination, int width);

// Byte offsets of the channels inside a 32-bit ARGB32 pixel in memory.
struct ArgbOffsets {
    int b, g, r, a;
};
constexpr ArgbOffsets argbOffsets()
{
    // cairo stores native-endian 32-bit words with alpha in the high byte.
    if constexpr (std::endian::native == std::endian::little)
        return { 0, 1, 2, 3 };
    else
        return { 3, 2, 1, 0 };
}

} // namespace tov::codec
