/*
 * Reads and writes PNG with libpng's simplified API, converting between PNG's straight alpha and
 * cairo's premultiplied pixels. Decoding lets libpng write straight into a new surface and then
 * premultiplies it in place. Encoding copies the surface into a tightly packed straight-alpha
 * buffer, drops alpha if it is 255 throughout, and asks libpng for the size before writing.
 */
#include "platform/graphics/codec/CodecSupport.h"
#include "platform/graphics/codec/ImageCodecs.h"

#include <bit>
#include <cstring>
#include <png.h>

// libpng's simplified API does its own error recovery (it returns 0 and fills
// image.message), so no jump crosses our frames here.

namespace tov::codec {

namespace {

// Matches the byte order of cairo's native-endian ARGB32 words, though with straight alpha, so
// decoded rows still need premultiplying.
constexpr uint32_t kStraightArgbFormat = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

} // namespace

ErrorOr<std::shared_ptr<Image>> decodePng(std::span<const uint8_t> data, double scale)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads just the header, which supplies the width and height. From here until the read
    // finishes libpng holds memory that an early return must release with png_image_free.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return imageError(ImageErrorCode::CorruptData, std::string("PNG data does not decode: ") + image.message);
    auto surfaceOrError = createArgbSurface(image.width, image.height);
    if (surfaceOrError.isError()) {
        png_image_free(&image);
        return surfaceOrError.releaseError();
    }
    cairo_surface_t* surface = surfaceOrError.value();
    image.format = kStraightArgbFormat;
    uint8_t* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The null background keeps the alpha channel instead of compositing it away. The row stride
    // counts components, which equals bytes for this 8-bit format.
    if (!png_image_finish_read(&image, nullptr, base, stride, nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(surface);
        // message is an array inside image, so it can still be read after png_image_free.
        return imageError(ImageErrorCode::CorruptData, std::string("PNG data does not decode: ") + image.message);
    }
    for (unsigned y = 0; y < image.height; ++y)
        premultiplyRow(base + static_cast<size_t>(y) * stride, static_cast<int>(image.width));
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, scale);
}

ErrorOr<std::vector<uint8_t>> encodePng(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const uint8_t* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);

    // Straight-alpha rows; an opaque image drops the alpha channel, which PNG
    // writers do to keep files small and which decodes to the same pixels.
    bool opaque = true;
    // Rows are packed without the surface's padding, and the size is computed in size_t so that
    // large images do not overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = pixels.data() + static_cast<size_t>(y) * w * 4;
        unpremultiplyRow(base + static_cast<size_t>(y) * stride, out, w);
        // Stops testing alpha once a pixel below 255 has been found; the rows themselves are still
        // converted.
        for (int x = 0; x < w && opaque; ++x)
            opaque = out[4 * x + 3] == 255;
    }
    png_uint_32 format = PNG_FORMAT_BGRA;
    int rowStride = w * 4;
    if (opaque) {
        // Packs 4-byte pixels to 3 bytes in place. Going forwards is essential: the target 3 * i
        // never passes the source 4 * i. Pixel 1 moves from bytes 4-6 to 3-5, an overlap that
        // calls for memmove.
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
            std::memmove(pixels.data() + 3 * i, pixels.data() + 4 * i, 3);
        format = PNG_FORMAT_BGR;
        rowStride = w * 3;
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    png_alloc_size_t size = 0;
    // A macro that takes image and size by name and passes their addresses. It runs the encoder
    // without storing output, to learn the size.
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), rowStride, nullptr))
        return imageError(ImageErrorCode::EncodeFailed, std::string("PNG encoding failed: ") + image.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), rowStride, nullptr))
        return imageError(ImageErrorCode::EncodeFailed, std::string("PNG encoding failed: ") + image.message);
    // size now holds the number of bytes written.
    bytes.resize(size);
    return bytes;
}

} // namespace tov::codec
