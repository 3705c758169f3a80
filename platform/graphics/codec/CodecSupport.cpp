/*
 * Decoders get their target bitmap here, fill it a row at a time and premultiply that row in
 * place. The reverse conversion writes to a separate buffer and leaves its source alone.
 */
#include "platform/graphics/codec/CodecSupport.h"

#include <cstring>

namespace tov::codec {

Error imageError(ImageErrorCode code, const std::string& description)
{
    return Error::make(kImageErrorDomain, static_cast<int64_t>(code), description);
}

ErrorOr<cairo_surface_t*> createArgbSurface(int64_t width, int64_t height)
{
    if (width < 1 || height < 1)
        return imageError(ImageErrorCode::InvalidArgument, "image has no pixels");
    // The side checks run first, so both factors are at most 32767 when multiplied and the casts
    // to int below lose nothing.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return imageError(ImageErrorCode::TooLarge,
            "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    // cairo reports failure through an error surface rather than null, so the status has to be
    // tested.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return imageError(ImageErrorCode::TooLarge, "cannot allocate the image's pixels");
    }
    return surface;
}

void premultiplyRow(uint8_t* row, int width)
{
    constexpr ArgbOffsets o = argbOffsets();
    for (int i = 0; i < width; ++i) {
        uint8_t* p = row + 4 * i;
        const unsigned a = p[o.a];
        if (a == 255)
            continue;
        // Rounded a * c / 255 without a division.
        auto mul = [a](unsigned c) {
            // For a = 128 and c = 200, t is 25728 and the result 100 (exactly 100.39).
            const unsigned t = a * c + 128;
            return static_cast<uint8_t>((t + (t >> 8)) >> 8);
        };
        p[o.b] = mul(p[o.b]);
        p[o.g] = mul(p[o.g]);
        p[o.r] = mul(p[o.r]);
    }
}

void unpremultiplyRow(const uint8_t* source, uint8_t* destination, int width)
{
    constexpr ArgbOffsets o = argbOffsets();
    for (int i = 0; i < width; ++i) {
        const uint8_t* s = source + 4 * i;
        uint8_t* d = destination + 4 * i;
        const unsigned a = s[o.a];
        auto div = [a](unsigned c) -> uint8_t {
            if (a == 0)
                return 0;
            // Adding a / 2 rounds to nearest. A colour above its alpha, such as 200 with alpha
            // 100, gives 510 and is clamped to 255.
            const unsigned v = (c * 255 + a / 2) / a;
            return static_cast<uint8_t>(v > 255 ? 255 : v);
        };
        d[0] = a == 255 ? s[o.b] : div(s[o.b]);
        d[1] = a == 255 ? s[o.g] : div(s[o.g]);
        d[2] = a == 255 ? s[o.r] : div(s[o.r]);
        d[3] = static_cast<uint8_t>(a);
    }
}

} // namespace tov::codec
