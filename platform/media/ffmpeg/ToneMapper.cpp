#include "platform/media/ffmpeg/ToneMapper.h"

#include "platform/media/ffmpeg/FrameConverter.h"
#include "platform/media/ffmpeg/PixelFormats.h"

#include <algorithm>
#include <cmath>

namespace tov::ff {

namespace {

// Linear light with 1.0 = 100 nits, as zscale's npl=100 gives it.
double pqToLinear(double e)
{
    // SMPTE ST 2084 EOTF: 1.0 = 10000 nits.
    const double m1 = 0.1593017578125, m2 = 78.84375, c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
    double p = std::pow(std::max(e, 0.0), 1.0 / m2);
    double l = std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
    return l * 100.0;
}

// ITU-R BT.2100 HLG inverse OETF (scene light 0..1).
double hlgToScene(double e)
{
    const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    e = std::max(e, 0.0);
    return e <= 0.5 ? e * e / 3.0 : (std::exp((e - c) / a) + b) / 12.0;
}

double hable(double x)
{
    const double A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

double bt709OETF(double l)
{
    l = std::clamp(l, 0.0, 1.0);
    return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}

} // namespace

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
    const double scale = double(1 << (depth - 8));
    auto sample = [&](const AVFrame* f, int plane, int x, int y) -> double {
        const uint8_t* row = f->data[plane] + y * f->linesize[plane];
        return depth > 8 ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
    };
    auto store = [&](AVFrame* f, int plane, int x, int y, double v) {
        uint8_t* row = f->data[plane] + y * f->linesize[plane];
        v = std::clamp(std::round(v), 0.0, maxCode);
        if (depth > 8)
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
        else
            row[x] = uint8_t(v);
    };
    bool pq = source->color_trc == AVCOL_TRC_SMPTE2084;
    // The signal peak FFmpeg's tonemap filter assumes without metadata: 10000
    // nits for PQ, the 1000-nit HLG reference display otherwise.
    const double peak = pq ? 100.0 : 10.0;
    const double peakMapped = hable(peak);
    // One chroma sample per 2×2 block: map the four pixels, then average chroma.
    for (int cy = 0; cy < (source->height + 1) / 2; ++cy) {
        for (int cx = 0; cx < (source->width + 1) / 2; ++cx) {
            double cb = (sample(source, 1, cx, cy) / scale - 128) / 224.0;
            double cr = (sample(source, 2, cx, cy) / scale - 128) / 224.0;
            double sumCb = 0, sumCr = 0;
            int count = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    int x = cx * 2 + dx, y = cy * 2 + dy;
                    if (x >= source->width || y >= source->height)
                        continue;
                    double yy = (sample(source, 0, x, y) / scale - 16) / 219.0;
                    // BT.2020 non-constant-luminance YCbCr to R'G'B'.
                    double r = yy + 1.4746 * cr;
                    double b = yy + 1.8814 * cb;
                    double g = (yy - 0.2627 * r - 0.0593 * b) / 0.6780;
                    double lr, lg, lb;
                    if (pq) {
                        lr = pqToLinear(r);
                        lg = pqToLinear(g);
                        lb = pqToLinear(b);
                    } else {
                        // Scene light scaled to the 1000-nit reference peak, as zimg
                        // linearises HLG for zscale (no display OOTF applied).
                        lr = hlgToScene(r) * 10.0;
                        lg = hlgToScene(g) * 10.0;
                        lb = hlgToScene(b) * 10.0;
                    }
                    // BT.2020 to BT.709 primaries.
                    double r7 = 1.6605 * lr - 0.5876 * lg - 0.0728 * lb;
                    double g7 = -0.1246 * lr + 1.1329 * lg - 0.0083 * lb;
                    double b7 = -0.0182 * lr - 0.1006 * lg + 1.1187 * lb;
                    // Hable's curve on the brightest component, the others scaled alike.
                    double signal = std::max({ r7, g7, b7, 1e-9 });
                    double ratio = hable(signal) / peakMapped / signal;
                    double R = bt709OETF(r7 * ratio), G = bt709OETF(g7 * ratio), B = bt709OETF(b7 * ratio);
                    double y709 = 0.2126 * R + 0.7152 * G + 0.0722 * B;
                    store(mapped.get(), 0, x, y, (16 + 219 * y709) * scale);
                    sumCb += (B - y709) / 1.8556;
                    sumCr += (R - y709) / 1.5748;
                    ++count;
                }
            }
            store(mapped.get(), 1, cx, cy, (128 + 224 * sumCb / count) * scale);
            store(mapped.get(), 2, cx, cy, (128 + 224 * sumCr / count) * scale);
        }
    }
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
