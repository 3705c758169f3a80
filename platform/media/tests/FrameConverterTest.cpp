#include "platform/media/ffmpeg/FrameConverter.h"
#include "platform/media/ffmpeg/ToneMapper.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

struct Patch {
    int y, cb, cr;
};

// A 64×64 picture of four flat quadrants in video-range codes (10 or 8 bits).
ff::FramePtr patches(const Patch (&p)[4], AVPixelFormat format)
{
    ff::FramePtr frame = ff::makeFrame();
    frame->width = 64;
    frame->height = 64;
    frame->format = format;
    av_frame_get_buffer(frame.get(), 32);
    bool wide = format == AV_PIX_FMT_YUV420P10LE;
    for (int plane = 0; plane < 3; ++plane) {
        int size = plane ? 32 : 64;
        for (int y = 0; y < size; ++y) {
            uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < size; ++x) {
                const Patch& q = p[(y >= size / 2) * 2 + (x >= size / 2)];
                int v = plane == 0 ? q.y : (plane == 1 ? q.cb : q.cr);
                if (wide)
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
                else
                    row[x] = uint8_t(v);
            }
        }
    }
    return frame;
}

Patch patchAt(const AVFrame* f, int quadrant)
{
    int x = (quadrant % 2) * f->width / 2 + f->width / 4, y = (quadrant / 2) * f->height / 2 + f->height / 4;
    return { f->data[0][y * f->linesize[0] + x], f->data[1][y / 2 * f->linesize[1] + x / 2], f->data[2][y / 2 * f->linesize[2] + x / 2] };
}

} // namespace

TEST(FrameConverter, HdrWrittenAsBt709IsToneMappedAndTheFallbackFollowsZscale)
{
    // Dark grey, mid grey, reference white and a saturated red, HLG in BT.2020.
    const Patch hlg[4] = { { 200, 512, 512 }, { 500, 512, 512 }, { 720, 512, 512 }, { 400, 380, 900 } };
    auto source = patches(hlg, AV_PIX_FMT_YUV420P10LE);
    source->color_primaries = AVCOL_PRI_BT2020;
    source->color_trc = AVCOL_TRC_ARIB_STD_B67;
    source->colorspace = AVCOL_SPC_BT2020_NCL;
    ff::ColorTarget bt709 { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
    auto software = ff::ToneMapper::toneMapToBT709(source.get(), 32, 32, AV_PIX_FMT_YUV420P);
    ASSERT_FALSE(software.isError());
    EXPECT_EQ(software.value()->color_trc, AVCOL_TRC_BT709);
    // Just relabelling would keep the red at Y 100, Cb 95, Cr 225 (the codes / 4):
    // mapping BT.2020 red into BT.709 makes it darker and more saturated.
    Patch red = patchAt(software.value().get(), 3);
    EXPECT_LT(red.y, 80);
    EXPECT_GT(red.cr, 235);
    if (!ff::FrameConverter::hasZscale())
        GTEST_SKIP() << "this libavfilter has no zscale; only the fallback was checked";
    ff::FrameConverter converter;
    auto filtered = converter.convert(source.get(), 32, 32, AV_PIX_FMT_YUV420P, bt709);
    ASSERT_FALSE(filtered.isError()) << filtered.error().toString();
    EXPECT_EQ(filtered.value()->color_primaries, AVCOL_PRI_BT709);
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        Patch a = patchAt(filtered.value().get(), q), b = patchAt(software.value().get(), q);
        // Values from zimg 3.0 and FFmpeg 5.1's tonemap filter.
        EXPECT_NEAR(a.y, b.y, 8);
        EXPECT_NEAR(a.cb, b.cb, 8);
        EXPECT_NEAR(a.cr, b.cr, 8);
    }
}

TEST(FrameConverter, Bt601OrUntaggedSdSourcesGetTheirMatrixConvertedForBt709)
{
    // Saturated red as BT.601 encodes it; BT.709 encodes the same red as about 63, 102, 240.
    const Patch red601[4] = { { 82, 90, 240 }, { 82, 90, 240 }, { 82, 90, 240 }, { 82, 90, 240 } };
    ff::ColorTarget bt709 { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
    struct Case {
        AVColorSpace tag;
        int height;
        int expectedY;
    };
    // Untagged SD means BT.601; untagged from 720 lines on means BT.709 already.
    for (const Case& c : { Case { AVCOL_SPC_SMPTE170M, 64, 63 }, Case { AVCOL_SPC_UNSPECIFIED, 64, 63 }, Case { AVCOL_SPC_BT709, 64, 82 } }) {
        SCOPED_TRACE(int(c.tag));
        auto source = patches(red601, AV_PIX_FMT_YUV420P);
        source->colorspace = c.tag;
        ff::FrameConverter converter;
        auto out = converter.convert(source.get(), 64, 64, AV_PIX_FMT_YUV420P, bt709);
        ASSERT_FALSE(out.isError());
        EXPECT_NEAR(patchAt(out.value().get(), 0).y, c.expectedY, 3);
        EXPECT_EQ(out.value()->colorspace, AVCOL_SPC_BT709);
    }
}
