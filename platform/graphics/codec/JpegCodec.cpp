/*
 * Turns JPEG bytes into cairo-backed images and cairo surfaces back into JPEG bytes through
 * libjpeg. Either direction has an outer function that owns C++ objects and builds the error
 * values, and an inner one that talks to libjpeg and reports through a plain state struct. The
 * outer function looks at the flags in that struct first, then uses or releases what the struct
 * holds. Sizes are checked after the header is read and before any pixels are decoded.
 */
#include "platform/graphics/codec/CodecSupport.h"
#include "platform/graphics/codec/ImageCodecs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// libjpeg reports fatal errors by calling error_exit, which must not return; we
// longjmp back to the calling function. The functions that call setjmp below hold
// only trivially destructible locals, and every value they change after setjmp
// lives in a state struct reached through a pointer, so the jump skips no
// destructor and loses no value.

namespace tov::codec {

namespace {

// pub has to stay the first member: libjpeg is given its address, and the error hook casts that
// same pointer back to the whole struct.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message must be formatted before the jump, because the handler at the setjmp site destroys
// cinfo, which the formatter reads.
void onJpegError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (such as a file cut short, which decodes with grey at the bottom as on
// the phone platform) are not printed.
void onJpegMessage(j_common_ptr) { }

// cairo's ARGB32 is a native-endian 32-bit word, so its bytes in memory run B, G, R, A on
// little-endian machines and A, R, G, B on big-endian ones. Choosing the matching libjpeg order
// lets rows go straight into the surface without a swizzle.
constexpr J_COLOR_SPACE kArgbColorSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kXrgbColorSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Carries the results out of decodeJpegInto. The surface may be set together with failed or
// tooLarge, so the caller has to release it on those paths too.
struct DecodeState {
    cairo_surface_t* surface = nullptr;
    int exifOrientation = 0;
    bool tooLarge = false;
    bool failed = false;
    unsigned width = 0;
    unsigned height = 0;
    char message[JMSG_LENGTH_MAX] = {};
};

// Converts CMYK rows (4 bytes a pixel, as libjpeg hands them over) into opaque
// ARGB32 in place. Adobe's CMYK JPEGs store the inks inverted.
void cmykRowToArgb(uint8_t* row, unsigned width, bool inverted)
{
    constexpr ArgbOffsets o = argbOffsets();
    for (unsigned i = 0; i < width; ++i) {
        uint8_t* p = row + 4 * i;
        // All four inks are read before anything is written, since the output overwrites the same
        // four bytes.
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // With inverted inks 255 means no ink, so each channel is ink times black over 255: c =
        // 255 and k = 128 give a red of 128. Plain inks of 0 are first flipped to 255 and give
        // white.
        p[o.r] = static_cast<uint8_t>(c * k / 255);
        p[o.g] = static_cast<uint8_t>(m * k / 255);
        p[o.b] = static_cast<uint8_t>(y * k / 255);
        p[o.a] = 255;
    }
}

void decodeJpegInto(const uint8_t* data, size_t size, DecodeState* state)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onJpegError;
    errors.pub.output_message = onJpegMessage;
    errors.message[0] = '\0';
    // Reached a second time, with a non-zero result, when onJpegError jumps. The message is copied
    // because errors dies with this frame.
    if (setjmp(errors.jump)) {
        std::memcpy(state->message, errors.message, sizeof state->message);
        state->failed = true;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Must come before jpeg_read_header, which otherwise skips APP1 segments without keeping them.
    // 0xFFFF is large enough to keep a whole segment.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);

    // A file can hold several APP1 segments, for instance Exif and XMP, so the search goes on
    // while the orientation is 0. The marker data belongs to cinfo and disappears when that is
    // destroyed.
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && state->exifOrientation == 0)
            state->exifOrientation = exifOrientationFromApp1({ marker->data, marker->data_length });
    }

    state->width = cinfo.image_width;
    state->height = cinfo.image_height;
    // The product is taken in 64 bits: 65500 x 65500 is 4,290,250,000, beyond a signed 32-bit
    // integer. Testing here avoids the buffers that jpeg_start_decompress would allocate.
    if (cinfo.image_width > static_cast<unsigned>(kMaxImageSide) || cinfo.image_height > static_cast<unsigned>(kMaxImageSide)
        || static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > kMaxImagePixels) {
        state->tooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return;
    }

    // libjpeg converts YCCK to CMYK but neither of them to RGB, so these files are decoded as CMYK
    // and converted row by row below. Both outputs take 4 bytes a pixel, so the same surface rows
    // fit.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : kArgbColorSpace;
    jpeg_start_decompress(&cinfo);

    state->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    // cairo returns an error surface rather than null, so the status has to be asked for. The
    // failure is reported as tooLarge.
    if (cairo_surface_status(state->surface) != CAIRO_STATUS_SUCCESS) {
        state->tooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    uint8_t* base = cairo_image_surface_get_data(state->surface);
    const int stride = cairo_image_surface_get_stride(state->surface);
    // jpeg_read_scanlines advances output_scanline itself, which is why the row pointer is worked
    // out afresh from it, using the stride.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = base + static_cast<size_t>(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            cmykRowToArgb(row, cinfo.output_width, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // cairo must be told that its pixels were changed behind its back.
    cairo_surface_mark_dirty(state->surface);
}

struct EncodeState {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool failed = false;
    char message[JMSG_LENGTH_MAX] = {};
};

void encodeJpegInto(cairo_surface_t* surface, int quality, EncodeState* state)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onJpegError;
    errors.pub.output_message = onJpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        std::memcpy(state->message, errors.message, sizeof state->message);
        state->failed = true;
        jpeg_destroy_compress(&cinfo);
        return;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &state->buffer, &state->size);
    cinfo.image_width = static_cast<JDIMENSION>(cairo_image_surface_get_width(surface));
    cinfo.image_height = static_cast<JDIMENSION>(cairo_image_surface_get_height(surface));
    cinfo.input_components = 4;
    // The alpha byte is ignored: premultiplied pixels come out as over black.
    cinfo.in_color_space = kXrgbColorSpace;
    // Needs in_color_space to be set already, and resets the quality tables and optimize_coding,
    // so the settings below have to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Huffman tables are built from the image itself, which costs an extra pass for a smaller
    // file.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    uint8_t* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = base + static_cast<size_t>(cinfo.next_scanline) * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

} // namespace

// Error surfaces and half-filled ones are released here before an error is returned. The Exif
// orientation is handed on with the image; the pixels stay as stored.
ErrorOr<std::shared_ptr<Image>> decodeJpeg(std::span<const uint8_t> data, double scale)
{
    DecodeState state;
    decodeJpegInto(data.data(), data.size(), &state);
    if (state.failed) {
        if (state.surface)
            cairo_surface_destroy(state.surface);
        return imageError(ImageErrorCode::CorruptData, std::string("JPEG data does not decode: ") + state.message);
    }
    if (state.tooLarge) {
        if (state.surface)
            cairo_surface_destroy(state.surface);
        return imageError(ImageErrorCode::TooLarge,
            "JPEG of " + std::to_string(state.width) + " x " + std::to_string(state.height) + " pixels is too large");
    }
    return Image::adoptSurface(state.surface, scale, imageOrientationFromExif(state.exifOrientation));
}

// Maps a quality of 0 to 1 onto libjpeg's 1 to 100: 0.8 gives 80, and 0.004 rounds to 0 and is
// raised to 1. The negated comparison also sends NaN to 1, before it could reach lround.
int jpegQualityFromUnit(double quality)
{
    if (!(quality >= 0))
        return 1;
    if (quality >= 1)
        return 100;
    return static_cast<int>(std::clamp(std::lround(quality * 100), 1L, 100L));
}

ErrorOr<std::vector<uint8_t>> encodeJpeg(cairo_surface_t* surface, double quality)
{
    // Pending cairo drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    EncodeState state;
    encodeJpegInto(surface, jpegQualityFromUnit(quality), &state);
    std::vector<uint8_t> bytes;
    if (!state.failed && state.buffer)
        bytes.assign(state.buffer, state.buffer + state.size);
    // jpeg_mem_dest's buffer comes from malloc and stays ours even after a failure.
    std::free(state.buffer);
    if (state.failed)
        return imageError(ImageErrorCode::EncodeFailed, std::string("JPEG encoding failed: ") + state.message);
    return bytes;
}

} // namespace tov::codec
