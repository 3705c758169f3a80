/*
 * Translates between the layer's pixel formats and FFmpeg's, and paints frames of those formats
 * black. The two switches mirror each other, so a new format needs a case in both, and fillBlack
 * must learn its layout.
 */
#include "platform/media/ffmpeg/PixelFormats.h"

#include <cstring>

namespace tov::ff {

AVPixelFormat avPixelFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::YUV420Planar:
        return AV_PIX_FMT_YUV420P;
    case PixelFormat::YUV420Planar10:
        return AV_PIX_FMT_YUV420P10LE;
    case PixelFormat::BGRA32:
        return AV_PIX_FMT_BGRA;
    }
    return AV_PIX_FMT_NONE;
}

std::optional<PixelFormat> pixelFormatFromAV(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
        return PixelFormat::YUV420Planar;
    case AV_PIX_FMT_YUV420P10LE:
        return PixelFormat::YUV420Planar10;
    case AV_PIX_FMT_BGRA:
        return PixelFormat::BGRA32;
    default:
        return std::nullopt;
    }
}

int bitDepth(AVPixelFormat format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // FFmpeg has no descriptor for AV_PIX_FMT_NONE or an unknown value; that counts as 8 bits, so
    // nearestPixelFormat then picks YUV420Planar.
    return desc ? desc->comp[0].depth : 8;
}

PixelFormat nearestPixelFormat(AVPixelFormat decoded)
{
    return bitDepth(decoded) > 8 ? PixelFormat::YUV420Planar10 : PixelFormat::YUV420Planar;
}

void fillBlack(AVFrame* frame)
{
    auto format = AVPixelFormat(frame->format);
    if (format == AV_PIX_FMT_BGRA) {
        for (int y = 0; y < frame->height; ++y) {
            // linesize counts bytes, so the row offset is added before the cast to 32-bit pixels.
            uint32_t* row = reinterpret_cast<uint32_t*>(frame->data[0] + y * frame->linesize[0]);
            for (int x = 0; x < frame->width; ++x)
                row[x] = 0xff000000u; // B, G, R = 0 and alpha 255, little-endian
        }
        return;
    }
    bool ten = format == AV_PIX_FMT_YUV420P10LE;
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma halves round up: a luma row of 5 has 3 chroma samples, and plain division would
        // leave the last one unpainted.
        int w = plane ? (frame->width + 1) / 2 : frame->width;
        int h = plane ? (frame->height + 1) / 2 : frame->height;
        // Video-range black: luma 16 (64 at 10 bits), chroma at the midpoint.
        int value = plane ? (ten ? 512 : 128) : (ten ? 64 : 16);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
            if (ten) {
                // Samples here are two bytes wide, and memset, which repeats one byte, cannot
                // write 64 or 512.
                auto* words = reinterpret_cast<uint16_t*>(row);
                for (int x = 0; x < w; ++x)
                    words[x] = uint16_t(value);
            } else {
                std::memset(row, value, size_t(w));
            }
        }
    }
}

} // namespace tov::ff
