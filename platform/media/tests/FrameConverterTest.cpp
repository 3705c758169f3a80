#include "MediaFixtures.h"
#include "MediaProbe.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/ffmpeg/FrameConverter.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

using namespace tov;

namespace {

struct Patch {
    int y, cb, cr;
};

// Flat patches in a grid of columns, filled row by row, in the frame's codes.
void paint(AVFrame* frame, const std::vector<Patch>& grid, int columns)
{
    int rows = int(grid.size()) / columns;
    bool wide = frame->format == AV_PIX_FMT_YUV420P10LE;
    for (int plane = 0; plane < 3; ++plane) {
        int width = plane ? frame->width / 2 : frame->width, height = plane ? frame->height / 2 : frame->height;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < width; ++x) {
                const Patch& p = grid[size_t(y * rows / height * columns + x * columns / width)];
                int v = plane == 0 ? p.y : (plane == 1 ? p.cb : p.cr);
                if (wide)
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
                else
                    row[x] = uint8_t(v);
            }
        }
    }
}

// A 64×64 picture of four flat quadrants.
ff::FramePtr quadrants(const std::vector<Patch>& four, AVPixelFormat format)
{
    ff::FramePtr frame = ff::makeFrame();
    frame->width = 64;
    frame->height = 64;
    frame->format = format;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 32), 0);
    paint(frame.get(), four, 2);
    return frame;
}

// The 8-bit codes at the centre of patch index of a grid of columns × rows.
Patch patchAt(const AVFrame* f, int index, int columns = 2, int rows = 2)
{
    int x = (2 * (index % columns) + 1) * f->width / (2 * columns), y = (2 * (index / columns) + 1) * f->height / (2 * rows);
    return { f->data[0][y * f->linesize[0] + x], f->data[1][y / 2 * f->linesize[1] + x / 2], f->data[2][y / 2 * f->linesize[2] + x / 2] };
}

// Makes every converter use the software tone mapper while it lives.
struct SoftwareToneMapping {
    SoftwareToneMapping() { ff::FrameConverter::setSoftwareToneMappingForced(true); }
    ~SoftwareToneMapping() { ff::FrameConverter::setSoftwareToneMappingForced(false); }
};

constexpr const char* kNoZscale = "this libavfilter has no zscale: only the software tone mapper was checked";

// References computed from the standards alone (tone_map_reference.py prints them
// with every intermediate value): BT.2020 YCbCr → R'G'B'; the PQ EOTF, or the
// BT.2100 HLG EOTF for a 1000 cd/m² display (inverse OETF, then the OOTF: scene
// luminance^0.2 × 1000 cd/m²); BT.2020 → BT.709 primaries through XYZ; Hable's
// curve on the brightest component over Hable(peak), peak 1000 cd/m² unless the
// picture's MaxCLL says otherwise; clip to [0, 1]; L^(1/2.4) (inverse BT.1886);
// BT.709 YCbCr, 8-bit video range. By hand, HLG mid grey: E' = (500 − 64) / 876
// = 0.498 → scene 0.0826 → 1000 × 0.0826^1.2 = 50.1 cd/m² → Hable 0.1770 → V 0.486
// → Y 122.4. The saturated BT.2020 red (R'G'B' 1.022, 0.160, 0.106) lies outside
// BT.709: linear 14.71, −1.03, −0.13, mapped and clipped to pure red 63, 102, 240.
// Greys, the red, colours inside BT.709 (orange, blue) and just outside it
// (yellow, the BT.2020 green); the full-range row holds the same colours.
const std::vector<Patch> kGreysAndRed { { 200, 512, 512 }, { 500, 512, 512 }, { 720, 512, 512 }, { 400, 380, 900 } };
const std::vector<Patch> kColours { { 543, 442, 605 }, { 668, 327, 549 }, { 536, 351, 306 }, { 474, 646, 501 } };
const std::vector<Patch> kColoursFullRange { { 559, 432, 618 }, { 705, 300, 554 }, { 551, 328, 277 }, { 479, 665, 500 } };
const std::vector<Patch> kHlgGreysAndRed709 { { 51, 128, 128 }, { 122, 128, 128 }, { 181, 128, 128 }, { 63, 102, 240 } };
const std::vector<Patch> kHlgColours709 { { 120, 113, 166 }, { 156, 71, 148 }, { 126, 67, 56 }, { 106, 166, 121 } };

struct ToneMapCase {
    const char* name;
    AVColorTransferCharacteristic transfer;
    AVColorRange range;
    int maxCLL;
    std::vector<Patch> source;
    std::vector<Patch> expected;
};

const ToneMapCase kToneMapCases[] = {
    { "HLG greys and red", AVCOL_TRC_ARIB_STD_B67, AVCOL_RANGE_MPEG, 0, kGreysAndRed, kHlgGreysAndRed709 },
    { "HLG colours", AVCOL_TRC_ARIB_STD_B67, AVCOL_RANGE_MPEG, 0, kColours, kHlgColours709 },
    { "HLG colours, full range", AVCOL_TRC_ARIB_STD_B67, AVCOL_RANGE_JPEG, 0, kColoursFullRange, kHlgColours709 },
    { "PQ greys and red", AVCOL_TRC_SMPTE2084, AVCOL_RANGE_MPEG, 0, kGreysAndRed, { { 39, 128, 128 }, { 146, 128, 128 }, { 234, 128, 128 }, { 63, 102, 240 } } },
    // Same size and tags as the row above: only the peak tells the graphs apart.
    { "PQ greys and red, MaxCLL 4000", AVCOL_TRC_SMPTE2084, AVCOL_RANGE_MPEG, 4000, kGreysAndRed, { { 37, 128, 128 }, { 136, 128, 128 }, { 217, 128, 128 }, { 63, 102, 240 } } },
    { "PQ colours", AVCOL_TRC_SMPTE2084, AVCOL_RANGE_MPEG, 0, kColours, { { 101, 103, 215 }, { 178, 39, 165 }, { 166, 45, 30 }, { 75, 216, 90 } } },
};

void expectNear(const Patch& actual, const Patch& expected, int tolerance)
{
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.cb, expected.cb, tolerance);
    EXPECT_NEAR(actual.cr, expected.cr, tolerance);
}

} // namespace

TEST(FrameConverter, HdrWrittenAsBt709IsToneMappedToTheStandardsValuesOnBothPaths)
{
    ff::ColorTarget bt709 { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
    for (bool software : { true, false }) {
        if (!software && !ff::FrameConverter::hasZscale())
            continue;
        std::optional<SoftwareToneMapping> forced;
        if (software)
            forced.emplace();
        // One converter for every row: its graph must follow each new source.
        ff::FrameConverter converter;
        for (const ToneMapCase& c : kToneMapCases) {
            SCOPED_TRACE(std::string(software ? "software, " : "zscale, ") + c.name);
            auto source = quadrants(c.source, AV_PIX_FMT_YUV420P10LE);
            source->color_primaries = AVCOL_PRI_BT2020;
            source->color_trc = c.transfer;
            source->colorspace = AVCOL_SPC_BT2020_NCL;
            source->color_range = c.range;
            if (c.maxCLL) {
                AVContentLightMetadata* level = av_content_light_metadata_create_side_data(source.get());
                ASSERT_NE(level, nullptr);
                level->MaxCLL = unsigned(c.maxCLL);
            }
            auto out = converter.convert(source.get(), 32, 32, AV_PIX_FMT_YUV420P, bt709);
            ASSERT_FALSE(out.isError()) << out.error().toString();
            EXPECT_EQ(out.value()->color_primaries, AVCOL_PRI_BT709);
            EXPECT_EQ(out.value()->color_trc, AVCOL_TRC_BT709);
            EXPECT_EQ(out.value()->colorspace, AVCOL_SPC_BT709);
            for (int q = 0; q < 4; ++q) {
                SCOPED_TRACE("patch " + std::to_string(q));
                expectNear(patchAt(out.value().get(), q), c.expected[size_t(q)], 2);
            }
        }
    }
    if (!ff::FrameConverter::hasZscale())
        GTEST_SKIP() << kNoZscale;
}

TEST(FrameConverter, AnHlgClipExportedToH264LooksTheSameOnEitherPath)
{
    // Eight 32×32 patches: the greys and red on top, the colours below.
    std::vector<Patch> grid = kGreysAndRed;
    grid.insert(grid.end(), kColours.begin(), kColours.end());
    std::vector<Patch> expected = kHlgGreysAndRed709;
    expected.insert(expected.end(), kHlgColours709.begin(), kHlgColours709.end());
    test::ClipSpec spec;
    spec.width = 128;
    spec.height = 64;
    spec.seconds = 0.2;
    spec.codec = kVideoCodecTypeHEVC;
    spec.profileLevel = kProfileLevelHEVCMain10AutoLevel;
    spec.color = VideoColorProperties { kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020 };
    spec.tenBitSource = true;
    spec.paint = [grid](PixelBuffer& picture, int) { paint(picture.frame(), grid, 4); };
    auto asset = Asset::createWithURL(test::makeClip("hlg.mp4", spec));

    auto exportOnce = [&](const std::string& name) -> std::shared_ptr<const AVFrame> {
        auto session = AssetExportSession::create(asset, kAssetExportPresetHighestQuality);
        if (!session) {
            ADD_FAILURE() << "no export session";
            return nullptr;
        }
        session->outputURL = test::temporaryPath(name);
        session->outputFileType = kFileTypeMPEG4;
        auto done = std::make_shared<std::atomic<bool>>(false);
        session->exportAsynchronouslyWithCompletionHandler([done] { *done = true; });
        EXPECT_TRUE(test::runMainUntil([&] { return done->load(); }, 60));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(session->status(), AssetExportSessionStatus::Completed) << (session->error() ? session->error()->toString() : "");
        auto info = test::inspect(test::temporaryPath(name));
        if (info.streams.empty() || info.streams[0].codec != AV_CODEC_ID_H264 || !info.streams[0].picture) {
            ADD_FAILURE() << name << " holds no H.264 picture";
            return nullptr;
        }
        EXPECT_EQ(info.streams[0].bitstreamTransfer, AVCOL_TRC_BT709);
        return info.streams[0].picture;
    };
    std::shared_ptr<const AVFrame> software;
    {
        SoftwareToneMapping forced;
        software = exportOnce("software.mp4");
    }
    std::shared_ptr<const AVFrame> zscale = ff::FrameConverter::hasZscale() ? exportOnce("zscale.mp4") : nullptr;
    ASSERT_NE(software, nullptr);
    ASSERT_EQ(software->format, AV_PIX_FMT_YUV420P);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("patch " + std::to_string(i));
        Patch fromSoftware = patchAt(software.get(), i, 4, 2);
        // Two lossy encodes (HEVC, then H.264) move flat patches by a code or two.
        expectNear(fromSoftware, expected[size_t(i)], 3);
        if (zscale) {
            Patch fromZscale = patchAt(zscale.get(), i, 4, 2);
            expectNear(fromZscale, expected[size_t(i)], 3);
            expectNear(fromZscale, fromSoftware, 2);
        }
    }
    if (!zscale)
        GTEST_SKIP() << kNoZscale;
}

TEST(FrameConverter, Bt601OrUntaggedSdSourcesGetTheirMatrixConvertedForBt709)
{
    // Saturated red as BT.601 encodes it; BT.709 encodes the same red as about 63, 102, 240.
    const std::vector<Patch> red601(4, Patch { 82, 90, 240 });
    ff::ColorTarget bt709 { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
    struct Case {
        AVColorSpace tag;
        int height;
        int expectedY;
    };
    // Untagged SD means BT.601; untagged from 720 lines on means BT.709 already.
    for (const Case& c : { Case { AVCOL_SPC_SMPTE170M, 64, 63 }, Case { AVCOL_SPC_UNSPECIFIED, 64, 63 }, Case { AVCOL_SPC_BT709, 64, 82 } }) {
        SCOPED_TRACE(int(c.tag));
        auto source = quadrants(red601, AV_PIX_FMT_YUV420P);
        source->colorspace = c.tag;
        ff::FrameConverter converter;
        auto out = converter.convert(source.get(), 64, 64, AV_PIX_FMT_YUV420P, bt709);
        ASSERT_FALSE(out.isError());
        EXPECT_NEAR(patchAt(out.value().get(), 0).y, c.expectedY, 3);
        EXPECT_EQ(out.value()->colorspace, AVCOL_SPC_BT709);
    }
}

TEST(FrameConverter, SlicedScalingGivesTheSamePictureAsOneThread)
{
    // Slice threads must change nothing but the speed: the colour matrix and range
    // conversions reach every slice, and slice edges leave no seam.
    struct Case {
        const char* name;
        AVPixelFormat from;
        AVColorSpace tag;
        AVColorRange range;
        int width, height;
        AVPixelFormat to;
        AVColorSpace toMatrix;
    };
    const Case cases[] = {
        { "1080p to 720p", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709 },
        { "BT.601 to BT.709", AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, 960, 540, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709 },
        { "full range in", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709 },
        { "10 bits", AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 1280, 720, AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT709 },
        { "to BGRA", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 640, 360, AV_PIX_FMT_BGRA, AVCOL_SPC_UNSPECIFIED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ff::FramePtr source = ff::makeFrame();
        source->width = 1920;
        source->height = 1080;
        source->format = c.from;
        source->colorspace = c.tag;
        source->color_range = c.range;
        ASSERT_GE(av_frame_get_buffer(source.get(), 32), 0);
        // Noise, so that every output row depends on its own source rows.
        uint32_t seed = 12345;
        bool wide = c.from == AV_PIX_FMT_YUV420P10LE;
        for (int plane = 0; plane < 3; ++plane) {
            int rows = plane ? 540 : 1080, bytes = (plane ? 960 : 1920) * (wide ? 2 : 1);
            for (int y = 0; y < rows; ++y) {
                uint8_t* row = source->data[plane] + y * source->linesize[plane];
                for (int x = 0; x < bytes; x += wide ? 2 : 1) {
                    seed = seed * 1664525u + 1013904223u;
                    if (wide)
                        reinterpret_cast<uint16_t*>(row)[x / 2] = uint16_t(64 + (seed >> 16) % 877);
                    else
                        row[x] = uint8_t(16 + (seed >> 24) % 220);
                }
            }
        }
        ff::ColorTarget target { AVCOL_PRI_BT709, AVCOL_TRC_BT709, c.toMatrix };
        ff::FrameConverter single;
        ff::FrameConverter sliced(4);
        auto one = single.convert(source.get(), c.width, c.height, c.to, target);
        auto four = sliced.convert(source.get(), c.width, c.height, c.to, target);
        ASSERT_FALSE(one.isError());
        ASSERT_FALSE(four.isError());
        const AVFrame* a = one.value().get();
        const AVFrame* b = four.value().get();
        ASSERT_EQ(a->format, b->format);
        EXPECT_EQ(a->colorspace, b->colorspace);
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(a->format));
        int planes = av_pix_fmt_count_planes(AVPixelFormat(a->format));
        int differing = 0;
        for (int plane = 0; plane < planes; ++plane) {
            bool chroma = plane > 0 && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
            int rows = chroma ? AV_CEIL_RSHIFT(c.height, desc->log2_chroma_h) : c.height;
            int bytes = av_image_get_linesize(AVPixelFormat(a->format), c.width, plane);
            for (int y = 0; y < rows; ++y)
                differing += std::memcmp(a->data[plane] + y * a->linesize[plane], b->data[plane] + y * b->linesize[plane], size_t(bytes)) != 0;
        }
        EXPECT_EQ(differing, 0) << "rows that differ between one thread and four";
    }
}
