/*
 * Encodes real clips with AssetWriter and checks the resulting files, mostly by reading streams,
 * packets and container boxes back from disk. Encoder-quality tests fill a ClipSpec, let makeClip
 * write the file and measure it with inspect. Lifecycle tests drive the writer by hand in the
 * order it needs: create, addInput, startWriting, startSessionAtSourceTime, appends through the
 * adaptor, then finish or cancel. Finishing is asynchronous, so those tests wait on an atomic flag
 * or counter before they read the status or the file. A destination name must end up holding
 * either a complete file or whatever stood there before.
 */
#include "MediaFixtures.h"
#include "MediaProbe.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/VideoEncoder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <regex>
#include <unistd.h>

using namespace tov;
using tov::test::ClipSpec;
using tov::test::inspect;
using tov::test::makeClip;
using tov::test::temporaryPath;

namespace {

const VideoColorProperties kBT709 { kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 };
// Read back as codes, these three are 9, 18 and 9, while BT.709 is 1 three times; the first test's
// table expects exactly those.
const VideoColorProperties kHLG { kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020 };

// Pictures that refer to later ones are stored out of display order, which shows as a presentation
// time unlike the decoding time. One such packet is enough; an empty list gives false.
bool hasReorderedFrames(const test::StreamInfo& s)
{
    return std::any_of(s.packets.begin(), s.packets.end(), [](const test::PacketInfo& p) { return p.pts != p.dts; });
}

// Common settings for the hand-driven tests, which take a copy and change what they need. 160 by
// 90 equals the size most adaptors here use, so no scaling is involved there.
VideoOutputSettings smallH264()
{
    VideoOutputSettings settings;
    settings.codec = kVideoCodecTypeH264;
    settings.width = 160;
    settings.height = 90;
    settings.compressionProperties.averageBitRate = 200000;
    return settings;
}

} // namespace

TEST(AssetWriter, ProfilesCodecTagsAndColourReachStreamAndContainer)
{
    struct Case {
        const char* name;
        std::string codec;
        std::string profile;
        std::optional<VideoColorProperties> color;
        bool tenBitSource;
        bool expectReordering;
        AVPixelFormat pixelFormat;
        uint32_t tag;
        std::vector<int> profiles; // acceptable FFmpeg profile ids
        int primaries, transfer, matrix; // expected codes in stream and colr box
    };
    // The rows differ in codec, profile, depth and container. The HEVC rows expect the hvc1 tag,
    // under which the parameter sets live in the sample description, in both MP4 and QuickTime
    // files.
    Case cases[] = {
        { "baseline.mp4", kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, kBT709, false, false, AV_PIX_FMT_YUV420P, MKTAG('a', 'v', 'c', '1'),
            { FF_PROFILE_H264_BASELINE, FF_PROFILE_H264_CONSTRAINED_BASELINE }, 1, 1, 1 },
        // The same clip with High and reordering allowed does get B-frames, so the
        // Baseline check above can fail.
        { "high.mp4", kVideoCodecTypeH264, kProfileLevelH264HighAutoLevel, kBT709, false, true, AV_PIX_FMT_YUV420P, MKTAG('a', 'v', 'c', '1'),
            { FF_PROFILE_H264_HIGH }, 1, 1, 1 },
        { "main.mov", kVideoCodecTypeHEVC, kProfileLevelHEVCMainAutoLevel, kBT709, false, true, AV_PIX_FMT_YUV420P, MKTAG('h', 'v', 'c', '1'),
            { FF_PROFILE_HEVC_MAIN }, 1, 1, 1 },
        { "main10-hlg.mp4", kVideoCodecTypeHEVC, kProfileLevelHEVCMain10AutoLevel, kHLG, true, true, AV_PIX_FMT_YUV420P10LE, MKTAG('h', 'v', 'c', '1'),
            { FF_PROFILE_HEVC_MAIN_10 }, 9, 18, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.codec = c.codec;
        spec.profileLevel = c.profile;
        spec.color = c.color;
        spec.tenBitSource = c.tenBitSource;
        spec.seconds = 0.5;
        if (std::string(c.name).ends_with(".mov"))
            spec.fileType = kFileTypeQuickTimeMovie;
        auto info = inspect(makeClip(c.name, spec));
        ASSERT_EQ(info.streams.size(), 1u);
        const auto& video = info.streams[0];
        EXPECT_EQ(video.pixelFormat, c.pixelFormat);
        EXPECT_EQ(video.codecTag, c.tag);
        EXPECT_TRUE(std::find(c.profiles.begin(), c.profiles.end(), video.profile) != c.profiles.end()) << video.profile;
        EXPECT_EQ(hasReorderedFrames(video), c.expectReordering);
        // Colour is written twice, in the encoded stream and in the container's colr box, and a
        // reader may use either. Both are compared with the same codes so that they cannot drift
        // apart.
        EXPECT_EQ(video.bitstreamPrimaries, c.primaries);
        EXPECT_EQ(video.bitstreamTransfer, c.transfer);
        EXPECT_EQ(video.bitstreamMatrix, c.matrix);
        // QuickTime files carry the nclc form of the box, MP4 files the nclx form, which adds a
        // full-range flag.
        EXPECT_EQ(info.colrKind, spec.fileType == kFileTypeQuickTimeMovie ? "nclc" : "nclx");
        EXPECT_EQ(info.colrPrimaries, c.primaries);
        EXPECT_EQ(info.colrTransfer, c.transfer);
        EXPECT_EQ(info.colrMatrix, c.matrix);
    }
}

TEST(AssetWriter, AverageBitRateLandsWithinFifteenPercentOfTheTarget)
{
    struct Case {
        std::string codec;
        int64_t bitRate;
    };
    Case cases[] = { { kVideoCodecTypeH264, 600000 }, { kVideoCodecTypeHEVC, 400000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        ClipSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.seconds = 3;
        // Noise gives the encoder enough detail to spend the whole budget; a plain picture could
        // land far below the target and fail the lower side of the check.
        spec.noisy = true;
        spec.codec = c.codec;
        spec.bitRate = c.bitRate;
        auto info = inspect(makeClip("rate-" + c.codec + ".mp4", spec));
        ASSERT_EQ(info.streams.size(), 1u);
        // Counts the video packets without container overhead over the nominal 3 seconds. For the
        // 600000 bit/s row 225000 bytes would be exact, and 191250 to 258750 bytes pass.
        double rate = info.streams[0].totalBytes() * 8.0 / 3.0;
        EXPECT_NEAR(rate / double(c.bitRate), 1.0, 0.15) << "measured " << rate << " bit/s (x264 164 / x265 3.5 rate control)";
    }
}

// The average bit rate is a ceiling on the file: ABR alone misses by up to ±10% on a
// clip of a few seconds, and the container's index and the sound's slack come on top.
// A noisy clip uses its whole budget, so it must also land close under it.
TEST(AssetWriter, FileAverageStaysAtOrUnderTheSettingsOnAShortNoisyClip)
{
    struct Case {
        const char* name;
        std::string codec;
        MediaTime frameDuration;
        std::vector<int> audioChannels;
        std::string fileType;
    };
    const Case cases[] = {
        { "h264-stereo.mp4", kVideoCodecTypeH264, MediaTime::make(1, 30), { 2 }, kFileTypeMPEG4 },
        { "hevc-six.mov", kVideoCodecTypeHEVC, MediaTime::make(1, 30), { 6 }, kFileTypeQuickTimeMovie },
        { "h264-2997-silent.m4v", kVideoCodecTypeH264, MediaTime::make(1001, 30000), {}, kFileTypeAppleM4V },
    };
    constexpr int64_t kVideoRate = 500000;
    // The spec sets no audio rate, so this has to agree with what makeClip uses by itself. The
    // six-channel row counts on the same 128000 as stereo.
    constexpr int64_t kAudioRate = 128000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.seconds = 2;
        spec.noisy = true;
        spec.codec = c.codec;
        spec.bitRate = kVideoRate;
        spec.frameDuration = c.frameDuration;
        spec.audioChannels = c.audioChannels;
        spec.fileType = c.fileType;
        std::string path = makeClip(c.name, spec);
        auto info = inspect(path);
        ASSERT_EQ(info.streams.size(), 1 + c.audioChannels.size());
        double seconds = info.streams[0].durationSeconds;
        ASSERT_GT(seconds, 1.9);
        double settings = double(kVideoRate) + (c.audioChannels.empty() ? 0.0 : double(kAudioRate));
        // The file size takes in headers and index as well as samples. With sound the limit is
        // 628000 bit/s, or 157000 bytes for exactly 2 seconds, and the floor of 94 percent is
        // 147580 bytes.
        double average = double(std::filesystem::file_size(path)) * 8 / seconds;
        double video = double(info.streams[0].totalBytes()) * 8 / seconds;
        EXPECT_LE(average, settings) << "file average " << average << " bit/s over " << seconds << " s, of which video " << video;
        EXPECT_GE(average, settings * 0.94) << "file average " << average << " bit/s over " << seconds << " s";
    }
}

// At the rates phones record at, grainy pictures cost far more than the encoders'
// ABR first guesses, and their slow payback left the video several percent over its
// setting. A short clip takes the corrected-attempts road, a long one (its length
// told, as the re-encoding session does) the single pass.
TEST(AssetWriter, VideoAverageStaysAtOrUnderAHighSettingOnNoisyPictures)
{
    struct Case {
        const char* name;
        std::string codec;
        int width, height;
        double seconds;
        int64_t bitRate;
        bool hintDuration;
    };
    // At 30 pictures a second the first row has 14000000 / (1920 * 1080 * 30), about 0.23 bits a
    // pixel, and the 3000000 rows at 360p have about 0.43.
    const Case cases[] = {
        { "h264-1080p-2s.mp4", kVideoCodecTypeH264, 1920, 1080, 2, 14000000, false },
        { "h264-360p-9s.mp4", kVideoCodecTypeH264, 640, 360, 9, 3000000, true },
        { "hevc-360p-9s.mp4", kVideoCodecTypeHEVC, 640, 360, 9, 3000000, true },
        // About a tenth of a bit a pixel, where x264 holds its quantizer steadier.
        { "h264-360p-9s-tenth-bit.mp4", kVideoCodecTypeH264, 640, 360, 9, 700000, true },
        { "h264-720p-6s-tenth-bit.mp4", kVideoCodecTypeH264, 1280, 720, 6, 2700000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.seconds = c.seconds;
        spec.noisy = true;
        spec.codec = c.codec;
        spec.bitRate = c.bitRate;
        spec.hintDuration = c.hintDuration;
        spec.maxKeyFrameInterval = 30;
        // Baseline has no B-frames, so the H.264 rows are measured without the help of
        // bidirectional prediction.
        spec.profileLevel = c.codec == kVideoCodecTypeH264 ? kProfileLevelH264BaselineAutoLevel : kProfileLevelHEVCMainAutoLevel;
        auto info = inspect(makeClip(c.name, spec));
        ASSERT_EQ(info.streams.size(), 1u);
        double seconds = info.streams[0].durationSeconds;
        ASSERT_NEAR(seconds, c.seconds, 0.1);
        double video = double(info.streams[0].totalBytes()) * 8 / seconds;
        // The ceiling has no tolerance at all, while the floor allows 6 percent: for 3000000
        // bit/s, averages from 2820000 up to and including 3000000 pass.
        EXPECT_LE(video, double(c.bitRate)) << "video average " << video << " bit/s over " << seconds << " s";
        EXPECT_GE(video, double(c.bitRate) * 0.94) << "video average " << video << " bit/s over " << seconds << " s";
    }
}

// A still, grainy scene (a tripod shot in low light) makes its key frames cost many
// times its other pictures. A clip of known length that ended just after a key frame
// paid for a whole one in its last picture or two, when no rate control could make up
// for it any more.
TEST(AssetWriter, VideoAverageStaysAtOrUnderTheSettingWhenAStillGrainyClipEndsJustAfterAKeyFrame)
{
    for (int64_t bitRate : { 1500000, 3000000 }) {
        SCOPED_TRACE(bitRate);
        ClipSpec spec;
        spec.width = 640;
        spec.height = 360;
        // Longer than a clip whose pictures are held for a second attempt.
        spec.seconds = 182.0 / 30;
        spec.hintDuration = true;
        // 182 pictures at this interval would put key frames at 0, 30 and so on to 180, leaving
        // one picture after the last of them. That is the ending the test is about.
        spec.maxKeyFrameInterval = 30;
        spec.bitRate = bitRate;
        spec.profileLevel = kProfileLevelH264BaselineAutoLevel;
        // The same grain in every picture, and a small square moving over it.
        spec.paint = [](PixelBuffer& picture, int index) {
            for (int plane = 0; plane < 3; ++plane) {
                int width = plane ? 320 : 640, height = plane ? 180 : 360;
                // Seeded from the plane alone and not from index, so each picture repeats the same
                // grain and the encoder can predict it from the one before.
                uint32_t seed = 12345u + uint32_t(plane);
                for (int y = 0; y < height; ++y) {
                    // Rows are found through the stride, because a buffer's rows may be longer
                    // than its visible width.
                    uint8_t* row = picture.baseAddressOfPlane(plane) + size_t(y) * picture.bytesPerRowOfPlane(plane);
                    for (int x = 0; x < width; ++x) {
                        // A linear congruential step; unsigned arithmetic wraps by definition. The
                        // top six bits are used below, as a value from 0 to 63.
                        seed = seed * 1664525u + 1013904223u;
                        // 40 by 40 luma pixels, moving 2 to the right per picture. At the last
                        // index, 181, it covers columns 362 to 401, still inside the 640.
                        bool square = plane == 0 && x >= index * 2 && x < index * 2 + 40 && y >= 160 && y < 200;
                        // Chroma stays within 68 to 131. Luma adds a ramp of up to 79 and so
                        // reaches 210 at most, which fits a byte and stays darker than the
                        // square's 220.
                        row[x] = uint8_t(square ? 220 : 100 + int(seed >> 26) - 32 + (plane ? 0 : x / 8));
                    }
                }
            }
        };
        auto info = inspect(makeClip("still-" + std::to_string(bitRate) + ".mp4", spec));
        ASSERT_EQ(info.streams.size(), 1u);
        double seconds = info.streams[0].durationSeconds;
        double video = double(info.streams[0].totalBytes()) * 8 / seconds;
        // No floor is checked here: staying under the setting is the point, and a mostly still
        // scene may need less.
        EXPECT_LE(video, double(bitRate)) << "video average " << video << " bit/s over " << seconds << " s";
    }
}

// Both encoders pick their own thread counts; left at the codec context's
// default of one thread, x265 encoded on a single frame thread, at a third of
// the speed the cores allow. x265 records its settings in the stream.
TEST(AssetWriter, HevcEncodesOnSeveralFrameThreadsWhereTheMachineHasTheCores)
{
    if (sysconf(_SC_NPROCESSORS_ONLN) < 4)
        GTEST_SKIP() << "x265 uses one frame thread below four cores";
    ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 0.5;
    spec.codec = kVideoCodecTypeHEVC;
    std::ifstream in(makeClip("threads.mp4", spec), std::ios::binary);
    // Reads the whole file as bytes. The match below points into this string, which therefore has
    // to outlive it.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(bytes, match, std::regex("frame-threads=([0-9]+)"))) << "x265 wrote no settings";
    EXPECT_GT(std::stoi(match[1]), 1);
}

// x264 left to itself takes one and a half frame threads per core, as if it had the
// machine alone; an export shares the cores with decoding and scaling. x264 writes
// its settings into the stream.
TEST(AssetWriter, H264EncodesOnThreeQuartersOfTheCores)
{
    struct Case {
        unsigned cores, threads;
    };
    // Three quarters rounded to the nearest whole number: 2 cores give 1.5 and so 2 threads, 3
    // cores give 2.25 and so 2, and 1 core gives 0.75 and so 1.
    for (Case c : std::vector<Case> { { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 8, 6 }, { 16, 12 } })
        EXPECT_EQ(ff::VideoEncoder::x264Threads(c.cores), c.threads) << c.cores << " cores";

    ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 0.5;
    std::ifstream in(makeClip("x264-threads.mp4", spec), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch match;
    // The leading space matters: without it the pattern could match the end of a longer option
    // name such as lookahead_threads.
    ASSERT_TRUE(std::regex_search(bytes, match, std::regex(" threads=([0-9]+)"))) << "x264 wrote no settings";
    // The expected count comes from the same function, so this holds on machines of any size. It
    // shows that the computed value reaches the encoder; the table above fixes the values
    // themselves.
    EXPECT_EQ(unsigned(std::stoi(match[1])), ff::VideoEncoder::x264Threads(ff::usableCores()));
}

TEST(AssetWriter, KeyFramesAreAtMostTheSetIntervalApart)
{
    for (int interval : { 7, 30 }) {
        SCOPED_TRACE(interval);
        ClipSpec spec;
        spec.seconds = 2;
        spec.maxKeyFrameInterval = interval;
        auto info = inspect(makeClip("keys-" + std::to_string(interval) + ".mp4", spec));
        auto packets = info.streams.at(0).packets;
        // Packets are stored in decoding order, but the interval is counted in pictures as shown,
        // so they are sorted by presentation time first.
        std::sort(packets.begin(), packets.end(), [](const auto& a, const auto& b) { return a.pts < b.pts; });
        ASSERT_EQ(packets.size(), 60u);
        // Starting at -1 stands for a picture before the clip, so a late first key frame is also
        // measured against the interval.
        int last = -1, keys = 0;
        for (int i = 0; i < int(packets.size()); ++i) {
            if (!packets[size_t(i)].key)
                continue;
            EXPECT_LE(i - last, interval) << "key frames at " << last << " and " << i;
            last = i;
            ++keys;
        }
        // The stretch from the last key frame to the end counts too. With no key frame at all this
        // is 61 and fails for both intervals.
        EXPECT_LE(int(packets.size()) - last, interval);
        EXPECT_GE(keys, 60 / interval);
    }
}

// A clip of known length gets its key frames spread evenly, none closer to the end
// than to each other: left to the encoder, 122 pictures at 30 per key frame ended on a
// key frame and one picture, a whole key frame's bits in the last 0.07 s.
TEST(AssetWriter, KeyFramesOfAClipOfKnownLengthAreSpreadEvenly)
{
    for (const char* codec : { kVideoCodecTypeH264, kVideoCodecTypeHEVC }) {
        SCOPED_TRACE(codec);
        ClipSpec spec;
        spec.codec = codec;
        spec.seconds = 122.0 / 30;
        spec.maxKeyFrameInterval = 30;
        spec.hintDuration = true;
        auto info = inspect(makeClip(std::string("spread-") + codec + ".mp4", spec));
        auto packets = info.streams.at(0).packets;
        std::sort(packets.begin(), packets.end(), [](const auto& a, const auto& b) { return a.pts < b.pts; });
        ASSERT_EQ(packets.size(), 122u);
        std::vector<int> keys;
        for (int i = 0; i < int(packets.size()); ++i) {
            if (packets[size_t(i)].key)
                keys.push_back(i);
        }
        // The picture count is added as a closing mark, so the loop below also measures the last
        // group.
        keys.push_back(int(packets.size()));
        ASSERT_EQ(keys.size(), 6u) << "five key frames, as few as the interval allows";
        EXPECT_EQ(keys.front(), 0);
        for (size_t i = 1; i < keys.size(); ++i) {
            // 122 pictures in five groups make 24.4 each, so an even spread has three groups of 24
            // and two of 25.
            EXPECT_GE(keys[i] - keys[i - 1], 24) << "group from " << keys[i - 1];
            EXPECT_LE(keys[i] - keys[i - 1], 25) << "group from " << keys[i - 1];
        }
    }
}

TEST(AssetWriter, ContainersCarryTheirBrandsAndAudioIsAacLcAt44kHz)
{
    struct Case {
        const char* name;
        const char* fileType;
        int sourceChannels;
        int sourceRate;
        // Can differ from the source's count, so the rows cover mixing up (1 to 2), mixing down (6
        // to 2) and passing through. The 48000 Hz rows also need resampling to 44100.
        int writtenChannels;
        // Brands are four characters long, padded with spaces, and the spaces are part of the
        // comparison.
        const char* brand;
    };
    Case cases[] = {
        { "mono-to-stereo.m4v", kFileTypeAppleM4V, 1, 48000, 2, "M4V " },
        { "six.mp4", kFileTypeMPEG4, 6, 44100, 6, "isom" },
        { "six-to-stereo.mov", kFileTypeQuickTimeMovie, 6, 48000, 2, "qt  " },
        { "stereo.3gp", kFileType3GPP, 2, 44100, 2, "3gp6" },
        { "music.m4a", kFileTypeAppleM4A, 2, 44100, 2, "M4A " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.fileType = c.fileType;
        // One side is made a std::string so that the text is compared and not two pointers. An M4A
        // file gets no video.
        spec.video = c.fileType != std::string(kFileTypeAppleM4A);
        spec.audioChannels = { c.sourceChannels };
        spec.audioSampleRate = c.sourceRate;
        spec.writtenChannels = c.writtenChannels;
        auto info = inspect(makeClip(c.name, spec));
        EXPECT_EQ(info.majorBrand, c.brand);
        // The last stream is the sound in files with video and in the M4A file, where it is the
        // only one.
        const auto& audio = info.streams.back();
        ASSERT_EQ(audio.type, AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(audio.codec, AV_CODEC_ID_AAC);
        EXPECT_EQ(audio.profile, FF_PROFILE_AAC_LOW);
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.channels, c.writtenChannels);
        // An AAC packet holds 1024 samples, about 0.023 s at 44100 Hz, so the tolerance covers
        // roughly two packets of rounding at the ends.
        EXPECT_NEAR(audio.durationSeconds, 1.0, 0.05);
    }
}

TEST(AssetWriter, ExistingDestinationIsRefusedAndLeftUntouched)
{
    std::string path = temporaryPath("taken.mp4");
    std::ofstream(path) << "precious";
    auto writer = AssetWriter::create(path, kFileTypeMPEG4);
    ASSERT_TRUE(writer.isError());
    EXPECT_EQ(writer.error().domain, kMediaErrorDomain);
    EXPECT_EQ(writer.error().code, kMediaErrorFileAlreadyExists);

    // A file that appears between create and startWriting is not overwritten either.
    std::string later = temporaryPath("later.mp4");
    auto racing = AssetWriter::create(later, kFileTypeMPEG4).releaseValue();
    racing->addInput(AssetWriterInput::create(MediaType::Video, smallH264()));
    // Written after create has found the name free, so startWriting has to look again.
    std::ofstream(later) << "precious";
    EXPECT_FALSE(racing->startWriting());
    EXPECT_EQ(racing->status(), AssetWriterStatus::Failed);
    EXPECT_EQ(racing->error()->code, kMediaErrorFileAlreadyExists);
    for (const auto& p : { path, later }) {
        std::ifstream in(p);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "precious");
    }
}

TEST(AssetWriter, AFileThatTakesTheNameWhileWritingIsKeptAndTheWriterFails)
{
    std::string path = temporaryPath("contested.mp4");
    auto writer = AssetWriter::create(path, kFileTypeMPEG4).releaseValue();
    auto input = AssetWriterInput::create(MediaType::Video, smallH264());
    writer->addInput(input);
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input, { PixelFormat::BGRA32, 160, 90 });
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(adaptor->appendPixelBufferWithPresentationTime(adaptor->pixelBufferPool()->createPixelBuffer().releaseValue(), MediaTime::make(i, 30)));
    input->markAsFinished();
    // The writer is in the middle of its session here and its own data is staged elsewhere, so the
    // clash comes to light when the finished file is to take its name.
    std::ofstream(path) << "precious";
    std::atomic<bool> done { false };
    writer->finishWritingWithCompletionHandler([&] { done = true; });
    ASSERT_TRUE(test::runMainUntil([&] { return done.load(); }));
    EXPECT_EQ(writer->status(), AssetWriterStatus::Failed);
    ASSERT_TRUE(writer->error());
    EXPECT_EQ(writer->error()->code, kMediaErrorFileAlreadyExists);
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "precious");
    // The staged data must be gone as well as the destination left alone.
    EXPECT_FALSE(test::isBeingWritten(path));
}

TEST(AssetWriter, PictureSizesBeyondTheCodecsTopLevelAreRefusedBeforeAnythingIsMade)
{
    struct Case {
        const char* codec;
        double width;
        double height;
        bool accepted;
    };
    // NaN compares false with any number, so a check that merely asks whether the size is too
    // large would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // H.264 is limited to 139264 macroblocks of 16 by 16 and 1055 a side: 8192 by 4352 is 512 *
    // 272 = 139264, and 8208 adds a column. HEVC counts pixels: the limit is 8192 * 4352 =
    // 35651584, with 16888 as the longest side, so 16888 by 2110 (35633680) passes and 6000 by
    // 6000 (36000000) does not.
    const Case cases[] = {
        { kVideoCodecTypeH264, 4096, 4096, true }, // the largest custom size of the app
        { kVideoCodecTypeH264, 8192, 4352, true }, // 139,264 macroblocks exactly
        { kVideoCodecTypeH264, 8208, 4352, false },
        { kVideoCodecTypeH264, 16880, 512, true },
        { kVideoCodecTypeH264, 16896, 512, false }, // 1,056 macroblocks a side
        { kVideoCodecTypeH264, 16000, 16000, false }, // took 18.9 GB before
        { kVideoCodecTypeH264, 4294967936.0, 360, false }, // wrapped to 640 by a 32-bit read
        { kVideoCodecTypeH264, nan, 360, false },
        { kVideoCodecTypeH264, -640, 360, false },
        { kVideoCodecTypeHEVC, 8192, 4352, true },
        { kVideoCodecTypeHEVC, 16888, 2110, true },
        { kVideoCodecTypeHEVC, 16890, 2, false },
        { kVideoCodecTypeHEVC, 6000, 6000, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        VideoOutputSettings settings = smallH264();
        settings.codec = c.codec;
        settings.width = c.width;
        settings.height = c.height;
        std::string path = temporaryPath("limits.mp4");
        auto writer = AssetWriter::create(path, kFileTypeMPEG4).releaseValue();
        auto input = AssetWriterInput::create(MediaType::Video, settings);
        auto valid = input->validateSettings();
        // validateSettings and canAddInput have to give the same answer, so a caller can ask
        // either one.
        EXPECT_EQ(valid.isError(), !c.accepted) << (valid.isError() ? valid.error().toString() : "accepted");
        EXPECT_EQ(writer->canAddInput(input), c.accepted);
        if (valid.isError()) {
            EXPECT_EQ(valid.error().code, kMediaErrorUnsupportedOutputSettings);
            EXPECT_FALSE(test::isBeingWritten(path));
        }
    }
}

TEST(AssetWriter, CancelAndAFailedAppendLeaveNoFileAndTheRightStatus)
{
    // The two time endings break the rule that presentation times must strictly increase.
    enum class Ending { Cancel,
        RepeatedTime,
        EarlierTime };
    struct Case {
        Ending ending;
        AssetWriterStatus status;
    };
    Case cases[] = {
        { Ending::Cancel, AssetWriterStatus::Cancelled },
        { Ending::RepeatedTime, AssetWriterStatus::Failed },
        { Ending::EarlierTime, AssetWriterStatus::Failed },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ending));
        std::string path = temporaryPath("ending" + std::to_string(n++) + ".mp4");
        auto writer = AssetWriter::create(path, kFileTypeMPEG4).releaseValue();
        auto input = AssetWriterInput::create(MediaType::Video, smallH264());
        writer->addInput(input);
        auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input, { PixelFormat::BGRA32, 160, 90 });
        ASSERT_TRUE(writer->startWriting());
        writer->startSessionAtSourceTime(MediaTime::zero());
        // Staged beside the destination; the destination appears only when complete.
        EXPECT_TRUE(test::isBeingWritten(path));
        EXPECT_FALSE(test::fileExists(path));
        for (int i = 0; i < 10; ++i) {
            auto buffer = adaptor->pixelBufferPool()->createPixelBuffer().releaseValue();
            ASSERT_TRUE(adaptor->appendPixelBufferWithPresentationTime(buffer, MediaTime::make(i, 30)));
        }
        auto buffer = adaptor->pixelBufferPool()->createPixelBuffer().releaseValue();
        switch (c.ending) {
        case Ending::Cancel:
            writer->cancelWriting();
            break;
        case Ending::RepeatedTime:
            // Pictures 0 to 9 are in, so 9/30 equals the last time and 1/30 in the next case lies
            // before it.
            EXPECT_FALSE(adaptor->appendPixelBufferWithPresentationTime(buffer, MediaTime::make(9, 30)));
            break;
        case Ending::EarlierTime:
            EXPECT_FALSE(adaptor->appendPixelBufferWithPresentationTime(buffer, MediaTime::make(1, 30)));
            break;
        }
        // Read without any wait: cancelling and a refused append both have to settle the status,
        // and remove the staged file, before they return.
        EXPECT_EQ(writer->status(), c.status);
        EXPECT_FALSE(test::fileExists(path));
        EXPECT_FALSE(test::isBeingWritten(path));
        if (c.status == AssetWriterStatus::Failed) {
            ASSERT_TRUE(writer->error().has_value());
            EXPECT_EQ(writer->error()->code, kMediaErrorOperationNotAllowed);
        }
        // Finishing afterwards still calls back once and changes nothing.
        std::atomic<int> calls { 0 };
        writer->finishWritingWithCompletionHandler([&] { ++calls; });
        // The handler must run for a cancelled or failed writer too, otherwise a caller waiting
        // for it would hang.
        ASSERT_TRUE(test::runMainUntil([&] { return calls.load() == 1; }));
        EXPECT_EQ(writer->status(), c.status);
        EXPECT_FALSE(test::fileExists(path));
    }
}

TEST(AssetWriter, ReadinessKeepsInputsWithinASecondOfEachOther)
{
    auto writer = AssetWriter::create(temporaryPath("interleave.mp4"), kFileTypeMPEG4).releaseValue();
    auto video = AssetWriterInput::create(MediaType::Video, smallH264());
    AudioOutputSettings stereo;
    stereo.formatID = kAudioFormatMPEG4AAC;
    stereo.numberOfChannels = 2;
    stereo.sampleRate = 44100;
    auto audio = AssetWriterInput::create(MediaType::Audio, stereo);
    writer->addInput(video);
    writer->addInput(audio);
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(video, { PixelFormat::YUV420Planar, 160, 90 });
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    int frame = 0;
    // The encoder drains the queue on its own thread: wait (in real time) for the
    // input to become ready again, until it stays not ready. Up to the expected stop
    // readiness must come back however slow a loaded machine drains; past it, half a
    // second without readiness is taken as the stop.
    constexpr int kExpectedStop = 32; // the frame at 1.033 s is the first more than 1 s ahead
    // The pictures at 0/30 to 30/30 leave the input ready, the one at 31/30 does not, so frame
    // ends at 32. The cap of 200 ends the loop if readiness never stops.
    while (frame < 200 && RunLoop::main().runUntil([&] { return video->isReadyForMoreMediaData(); }, frame < kExpectedStop ? 60.0 : 0.5))
        adaptor->appendPixelBufferWithPresentationTime(adaptor->pixelBufferPool()->createPixelBuffer().releaseValue(), MediaTime::make(frame++, 30));
    // Video stops just past one second ahead of the (empty) audio input.
    EXPECT_EQ(frame, kExpectedStop);
    // The input that lags behind has to stay ready, or neither side could make progress.
    EXPECT_TRUE(audio->isReadyForMoreMediaData());
    // One second of interleaved stereo, 44100 frames of two samples. With it the sound reaches 1 s
    // and video is 0.033 s ahead, well inside the limit, so it becomes ready again.
    std::vector<float> silence(2 * 44100, 0.f);
    ASSERT_TRUE(audio->appendSampleBuffer(SampleBuffer::createWithInterleavedFloat(silence.data(), 44100, 2, 44100, MediaTime::zero())));
    EXPECT_TRUE(test::runMainUntil([&] { return video->isReadyForMoreMediaData(); }));
    // An input marked finished no longer holds the others back.
    audio->markAsFinished();
    writer->cancelWriting();
}

TEST(AssetWriter, PicturesAreStretchedToTheSettingsSizeRoundedDownToEven)
{
    struct Case {
        double width, height;
        int expectedWidth, expectedHeight;
        PixelFormat source;
        int sourceWidth, sourceHeight;
    };
    // In both rows the source has another shape than the output: 320 by 100 and an upright 90 by
    // 160 go into 160 by 90. The odd 161 by 91 loses one pixel each way, since 4:2:0 pictures need
    // even sides.
    Case cases[] = {
        { 160, 90, 160, 90, PixelFormat::BGRA32, 320, 100 },
        { 161, 91, 160, 90, PixelFormat::YUV420Planar, 90, 160 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::string path = temporaryPath("stretch" + std::to_string(n++) + ".mp4");
        auto writer = AssetWriter::create(path, kFileTypeMPEG4).releaseValue();
        VideoOutputSettings settings = smallH264();
        settings.width = c.width;
        settings.height = c.height;
        auto input = AssetWriterInput::create(MediaType::Video, settings);
        writer->addInput(input);
        auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input, { c.source, c.sourceWidth, c.sourceHeight });
        ASSERT_TRUE(writer->startWriting());
        writer->startSessionAtSourceTime(MediaTime::make(5, 1));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(adaptor->appendPixelBufferWithPresentationTime(adaptor->pixelBufferPool()->createPixelBuffer().releaseValue(), MediaTime::make(150 + i, 30)));
        std::atomic<bool> done { false };
        // The input has not been marked finished; finishing the writer has to close it.
        writer->finishWritingWithCompletionHandler([&] { done = true; });
        ASSERT_TRUE(test::runMainUntil([&] { return done.load(); }));
        ASSERT_EQ(writer->status(), AssetWriterStatus::Completed) << writer->error()->toString();
        auto info = inspect(path);
        EXPECT_EQ(info.streams.at(0).width, c.expectedWidth);
        EXPECT_EQ(info.streams.at(0).height, c.expectedHeight);
        // The session starts at source time 5 s: the file starts at 0.
        EXPECT_EQ(info.streams.at(0).packets.size(), 5u);
        EXPECT_NEAR(info.streams.at(0).durationSeconds, 5 / 30.0, 0.01);
    }
}

TEST(AssetWriter, FrameTimesKeepTheirSpacingWhateverTimescaleTheFirstOneUses)
{
    std::string path = temporaryPath("timescales.mov");
    auto writer = AssetWriter::create(path, kFileTypeQuickTimeMovie).releaseValue();
    auto input = AssetWriterInput::create(MediaType::Video, smallH264());
    writer->addInput(input);
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input, { PixelFormat::YUV420Planar, 160, 90 });
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    // The first time is 0/1 s, the rest 1001/30000 s apart.
    for (int i = 0; i < 30; ++i) {
        // If the track took its time units from the first picture, whole seconds, the steps of
        // 1001/30000 s would be rounded away.
        MediaTime time = i == 0 ? MediaTime::zero() : MediaTime::make(i * 1001, 30000);
        ASSERT_TRUE(adaptor->appendPixelBufferWithPresentationTime(adaptor->pixelBufferPool()->createPixelBuffer().releaseValue(), time));
    }
    std::atomic<bool> done { false };
    writer->finishWritingWithCompletionHandler([&] { done = true; });
    ASSERT_TRUE(test::runMainUntil([&] { return done.load(); }));
    ASSERT_EQ(writer->status(), AssetWriterStatus::Completed);
    auto asset = Asset::createWithURL(path);
    EXPECT_FLOAT_EQ(asset->tracks().at(0)->nominalFrameRate, 29.97003f);
}

TEST(AssetWriter, RequestBlockRunsAgainWhileReadyNeverTwiceAtOnceAndNotAfterFinishing)
{
    std::string path = temporaryPath("blocks.mp4");
    auto writer = AssetWriter::create(path, kFileTypeMPEG4).releaseValue();
    auto input = AssetWriterInput::create(MediaType::Video, smallH264());
    writer->addInput(input);
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input, { PixelFormat::YUV420Planar, 160, 90 });
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    // running is the number of calls inside the block at this moment; a call that finds it above 0
    // has overlapped another.
    std::atomic<int> running { 0 }, overlaps { 0 }, calls { 0 }, callsAfterFinish { 0 };
    std::atomic<bool> finished { false }, done { false };
    int appended = 0;
    std::weak_ptr<AssetWriter> weakWriter = writer;
    // The block is handed to the input, which the adaptor refers to. Weak pointers keep the block
    // from owning the objects that own it.
    std::weak_ptr<AssetWriterInputPixelBufferAdaptor> weakAdaptor = adaptor;
    input->requestMediaDataWhenReadyOnQueue(DispatchQueue::createSerial("blocks"), [&, weakWriter, weakAdaptor] {
        if (running++ > 0)
            ++overlaps;
        ++calls;
        // Comes before the lock, so a call after finishing is counted even when the adaptor is
        // gone.
        if (finished)
            ++callsAfterFinish;
        auto adaptor = weakAdaptor.lock();
        // One picture per call, returning while still ready: the block must come back.
        if (adaptor && appended < 20) {
            adaptor->appendPixelBufferWithPresentationTime(adaptor->pixelBufferPool()->createPixelBuffer().releaseValue(), MediaTime::make(appended, 30));
            ++appended;
        } else if (adaptor && !finished) {
            // Set before markAsFinished, so that a call provoked by the finish itself would be
            // counted.
            finished = true;
            // Re-entrancy: finishing (and the writer's finish) from inside the block.
            adaptor->assetWriterInput()->markAsFinished();
            if (auto strong = weakWriter.lock())
                strong->finishWritingWithCompletionHandler([&] { done = true; });
        }
        --running;
    });
    ASSERT_TRUE(test::runMainUntil([&] { return done.load(); }));
    EXPECT_EQ(writer->status(), AssetWriterStatus::Completed);
    EXPECT_EQ(appended, 20);
    // 20 calls append and one more finishes, so 21 is the least that can happen.
    EXPECT_GE(calls.load(), 21);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(callsAfterFinish.load(), 0);
}
