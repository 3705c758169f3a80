/*
 * Maps an HDR picture to SDR pixel by pixel in double precision, then has a FrameConverter bring
 * it to the requested size and pixel format. toneMapToBT709 walks the picture in 2×2 blocks, takes
 * each pixel from YCbCr codes to linear light through the helpers above it, compresses the light
 * against signalPeak, and writes BT.709 codes into a frame of the source's size and format. Light
 * is measured with 1.0 as 100 cd/m² until the curve is normalised; after that 1.0 is SDR peak
 * white.
 */
#include "platform/media/ffmpeg/ToneMapper.h"

#include "platform/media/ffmpeg/FrameConverter.h"
#include "platform/media/ffmpeg/PixelFormats.h"

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

namespace tov::ff {

namespace {

using RGB = std::array<double, 3>;

// BT.2020's luma weights (BT.2100 uses the same).
constexpr double kKr = 0.2627, kKb = 0.0593, kKg = 1 - kKr - kKb;

// SMPTE ST 2084 EOTF, in units of 100 cd/m² (its 1.0 is 10000 cd/m²).
double pqToDisplay(double e)
{
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    double p = std::pow(std::max(e, 0.0), 1.0 / m2);
    // Clamping the numerator at zero keeps pow from getting a negative base, which would give NaN
    // for signals at or near black.
    return 100.0 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
}

// BT.2100 HLG inverse OETF: scene light, 1.0 at the signal's nominal peak.
double hlgToScene(double e)
{
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    e = std::max(e, 0.0);
    // The two branches meet at 0.5: the square gives 0.25 / 3 = 1/12, and the exponential gives
    // (4a + b) / 12 = 1/12.
    return e <= 0.5 ? e * e / 3.0 : (std::exp((e - c) / a) + b) / 12.0;
}

// BT.2100 HLG EOTF for the 1000 cd/m² reference display (black at 0): the OOTF
// scales all three components by the scene luminance to the power γ − 1, γ = 1.2.
RGB hlgToDisplay(const RGB& signal)
{
    RGB scene { hlgToScene(signal[0]), hlgToScene(signal[1]), hlgToScene(signal[2]) };
    double luminance = kKr * scene[0] + kKg * scene[1] + kKb * scene[2];
    // The factor 10 puts peak white at 1000 cd/m²: a signal of 1, 1, 1 has scene luminance 1 and
    // so gain 10. Black has luminance 0 and gain 0.
    double gain = 10.0 * std::pow(luminance, 1.2 - 1.0);
    return { gain * scene[0], gain * scene[1], gain * scene[2] };
}

// BT.2020 to BT.709 linear RGB, from the two sets of primaries through XYZ (D65).
RGB bt2020ToBT709(const RGB& c)
{
    return {
        1.6604910 * c[0] - 0.5876411 * c[1] - 0.0728499 * c[2],
        -0.1245505 * c[0] + 1.1328999 * c[1] - 0.0083494 * c[2],
        -0.0181508 * c[0] - 0.1005789 * c[1] + 1.1187297 * c[2],
    };
}

double hable(double x)
{
    const double A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    // Subtracting E / F makes the curve pass through zero, so black stays black.
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

// Inverse BT.1886 EOTF with black at 0, after clipping to what BT.709 can show.
double bt1886Inverse(double light) { return std::pow(std::clamp(light, 0.0, 1.0), 1.0 / 2.4); }

} // namespace

double ToneMapper::signalPeak(const AVFrame* source)
{
    if (const AVFrameSideData* data = av_frame_get_side_data(source, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
        auto* level = reinterpret_cast<const AVContentLightMetadata*>(data->data);
        // A MaxCLL of 0 means the level is unknown, so the mastering display is tried next. A
        // MaxCLL of 1000 gives 10.
        if (level->MaxCLL > 0)
            return level->MaxCLL / 100.0;
    }
    if (const AVFrameSideData* data = av_frame_get_side_data(source, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
        auto* display = reinterpret_cast<const AVMasteringDisplayMetadata*>(data->data);
        if (display->has_luminance && av_q2d(display->max_luminance) > 0)
            return av_q2d(display->max_luminance) / 100.0;
    }
    return 10.0;
}

ErrorOr<FramePtr> ToneMapper::toneMapToBT709(const AVFrame* source, int width, int height, AVPixelFormat format)
{
    int depth = bitDepth(AVPixelFormat(source->format));
    if (source->format != AV_PIX_FMT_YUV420P && source->format != AV_PIX_FMT_YUV420P10LE)
        return makeMediaError(kMediaErrorUnknown, "Tone mapping needs 4:2:0 planar input");
    FramePtr mapped = makeFrame();
    mapped->width = source->width;
    mapped->height = source->height;
    mapped->format = source->format;
    int ret = av_frame_get_buffer(mapped.get(), 32);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot allocate a picture");
    const double maxCode = double((1 << depth) - 1);
    // Scales 8-bit code values to the source's depth. At 10 bits it is 4, so video-range luma
    // starts at 64 and spans 876 codes, and chroma centres on 512.
    const double scale = double(1 << (depth - 8));
    // Code to signal: video range puts black at 16 and white at 235 (chroma ±112
    // around 128) in 8-bit units; full range spans every code.
    const bool fullRange = source->color_range == AVCOL_RANGE_JPEG;
    const double lumaOffset = fullRange ? 0 : 16 * scale, lumaRange = fullRange ? maxCode : 219 * scale;
    const double chromaOffset = 128 * scale, chromaRange = fullRange ? maxCode : 224 * scale;
    auto sample = [&](const AVFrame* f, int plane, int x, int y) -> double {
        const uint8_t* row = f->data[plane] + y * f->linesize[plane];
        return depth > 8 ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
    };
    auto store = [&](AVFrame* f, int plane, int x, int y, double v) {
        uint8_t* row = f->data[plane] + y * f->linesize[plane];
        // Rounding and clamping come before the cast, because converting an out-of-range double to
        // an unsigned integer is undefined.
        v = std::clamp(std::round(v), 0.0, maxCode);
        if (depth > 8)
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
        else
            row[x] = uint8_t(v);
    };
    // Any transfer other than PQ is treated as HLG, so the caller must pass only those two.
    const bool pq = source->color_trc == AVCOL_TRC_SMPTE2084;
    const double peakMapped = hable(signalPeak(source));
    // One chroma sample per 2×2 block: map the four pixels, then average chroma.
    for (int cy = 0; cy < (source->height + 1) / 2; ++cy) {
        for (int cx = 0; cx < (source->width + 1) / 2; ++cx) {
            double cb = (sample(source, 1, cx, cy) - chromaOffset) / chromaRange;
            double cr = (sample(source, 2, cx, cy) - chromaOffset) / chromaRange;
            double sumCb = 0, sumCr = 0;
            int count = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    int x = cx * 2 + dx, y = cy * 2 + dy;
                    if (x >= source->width || y >= source->height)
                        continue;
                    double luma = (sample(source, 0, x, y) - lumaOffset) / lumaRange;
                    // Inverts the YCbCr equations: red and blue follow from their colour
                    // differences, then green is what remains of luma once their weighted shares
                    // are removed.
                    double r = luma + 2 * (1 - kKr) * cr;
                    double b = luma + 2 * (1 - kKb) * cb;
                    RGB signal { r, (luma - kKr * r - kKb * b) / kKg, b };
                    RGB light = pq ? RGB { pqToDisplay(signal[0]), pqToDisplay(signal[1]), pqToDisplay(signal[2]) } : hlgToDisplay(signal);
                    RGB c = bt2020ToBT709(light);
                    // The floor avoids dividing by zero on black pixels when the ratio is formed.
                    double brightest = std::max({ c[0], c[1], c[2], 1e-6 });
                    // With a peak of 10, a white of 1.0 gives hable(1) / hable(10), about 0.221 /
                    // 0.706 = 0.31. Encoded that is about 0.62, or luma code 151 in 8 bits. Light
                    // above the peak gives more than 1 and is clipped by bt1886Inverse.
                    double ratio = hable(brightest) / peakMapped / brightest;
                    double R = bt1886Inverse(c[0] * ratio), G = bt1886Inverse(c[1] * ratio), B = bt1886Inverse(c[2] * ratio);
                    double y709 = 0.2126 * R + 0.7152 * G + 0.0722 * B;
                    store(mapped.get(), 0, x, y, (16 + 219 * y709) * scale);
                    // The divisors are 2 × (1 − 0.0722) and 2 × (1 − 0.2126), which bring the
                    // colour differences into ±0.5 to match the 224-code chroma span.
                    sumCb += (B - y709) / 1.8556;
                    sumCr += (R - y709) / 1.5748;
                    ++count;
                }
            }
            store(mapped.get(), 1, cx, cy, (128 + 224 * sumCb / count) * scale);
            store(mapped.get(), 2, cx, cy, (128 + 224 * sumCr / count) * scale);
        }
    }
    // The tags must describe the new samples, which are video range even when the source was full
    // range. The conversion target names the same colours, leaving only size and pixel format to
    // change.
    mapped->color_primaries = AVCOL_PRI_BT709;
    mapped->color_trc = AVCOL_TRC_BT709;
    mapped->colorspace = AVCOL_SPC_BT709;
    mapped->color_range = AVCOL_RANGE_MPEG;
    mapped->pts = source->pts;
    FrameConverter sizer;
    ColorTarget bt709 { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
    return sizer.convert(mapped.get(), width, height, format, bt709);
}

} // namespace tov::ff
