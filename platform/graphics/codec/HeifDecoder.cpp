/*
 * Decodes the primary image of a HEIF file to 8-bit RGBA and repacks it into a premultiplied cairo
 * surface. decodeHeif goes from context to handle to decoded image, with a size check before the
 * costly decode. Each libheif object gets an owner as soon as it is obtained, so the early returns
 * release what was made so far.
 */
#include "platform/graphics/codec/CodecSupport.h"
#include "platform/graphics/codec/ImageCodecs.h"

#include <cstring>
#include <libheif/heif.h>
#include <memory>

// HEIF/HEIC through libheif. libheif applies the rotation and mirror boxes (irot,
// imir) by default, and we keep that: the decoded pixels are upright and the image
// is Up. HEIF files from phones also carry an EXIF orientation, but the format
// says the boxes rule and the EXIF copy is informative, so it is not read (applying
// both would turn the picture twice).

namespace tov::codec {

namespace {

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// Sorts libheif's errors into the codes callers see: a missing feature or a failing decoder plugin
// counts as UnknownFormat, a failed allocation as TooLarge, and anything else as CorruptData.
Error heifError(const heif_error& error)
{
    const ImageErrorCode code = error.code == heif_error_Unsupported_filetype || error.code == heif_error_Unsupported_feature
            || error.code == heif_error_Decoder_plugin_error
        ? ImageErrorCode::UnknownFormat
        : error.code == heif_error_Memory_allocation_error ? ImageErrorCode::TooLarge
                                                           : ImageErrorCode::CorruptData;
    return imageError(code, std::string("HEIF data does not decode: ") + (error.message ? error.message : "unknown error"));
}

} // namespace

ErrorOr<std::shared_ptr<Image>> decodeHeif(std::span<const uint8_t> data, double scale)
{
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return imageError(ImageErrorCode::TooLarge, "out of memory");
    // libheif keeps pointing into data instead of copying it, so the bytes must stay valid until
    // the context is freed at the end of this function.
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr);
    if (error.code != heif_error_Ok)
        return heifError(error);

    heif_image_handle* rawHandle = nullptr;
    // A HEIF file can hold several images; the primary one is the one meant for display.
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok)
        return heifError(error);
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

    // Refuse oversized images before libheif allocates their planes.
    const int64_t w = heif_image_handle_get_width(handle.get());
    const int64_t h = heif_image_handle_get_height(handle.get());
    // With 64-bit operands the product of two int sizes cannot overflow.
    if (w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
        return imageError(ImageErrorCode::TooLarge, "HEIF image is too large");

    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    options->ignore_transformations = 0;
    // The interleaved RGBA layout asked for below has 8 bits per channel, so deeper images have to
    // be reduced.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    if (error.code != heif_error_Ok)
        return heifError(error);
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);

    int sourceStride = 0;
    const uint8_t* source = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &sourceStride);
    // From here on the size is taken from the decoded image, not the handle, because the loops
    // below must match the plane that was actually returned.
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!source || width < 1 || height < 1)
        return imageError(ImageErrorCode::CorruptData, "HEIF image has no pixels");
    cairo_surface_t* surface = TRY(createArgbSurface(width, height));
    uint8_t* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Premultiplying twice would darken translucent pixels: with alpha 128, a colour of 200
    // becomes 100 and a second pass would make it 50.
    const bool premultiplied = heif_image_is_premultiplied_alpha(image.get());
    constexpr ArgbOffsets o = argbOffsets();
    for (int y = 0; y < height; ++y) {
        // Source rows may be padded, so they are stepped by libheif's stride and not by 4 x width.
        const uint8_t* in = source + static_cast<ptrdiff_t>(y) * sourceStride;
        uint8_t* out = base + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // libheif delivers R, G, B, A in memory order, while cairo's order depends on the
            // machine; on a little-endian one red moves from byte 0 to byte 2.
            out[4 * x + o.r] = in[4 * x];
            out[4 * x + o.g] = in[4 * x + 1];
            out[4 * x + o.b] = in[4 * x + 2];
            out[4 * x + o.a] = in[4 * x + 3];
        }
        if (!premultiplied)
            premultiplyRow(out, width);
    }
    // The pixels were written behind cairo's back, so the surface is marked before anything draws
    // from it.
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, scale);
}

} // namespace tov::codec
