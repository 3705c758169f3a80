/*
 * Checks the settings that the compress driver gives an export session from a model, its source
 * and the HDR preference, together with several static helpers of that driver. The table test
 * makes three short source clips, configures a session per row without running it, and compares
 * its fields with the row's expected ones. One test does run the export, on noisy clips, and
 * measures the video bit rate of the result. The rest call the helpers for trim ranges, container
 * types, output names and video request options with plain values.
 */
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Asset.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/MediaProbe.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotosTypes.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using Driver = ZKAssetModelCompressEocuUtil;
using namespace tov;

namespace {

// The kinds of source clip the table needs: SDR or HLG colour, and two or six audio channels. They
// key the map of clips, which the rows share.
enum class Source {
    StereoSDR,
    HLG,
    SixChannels,
};

// What the session must hold after configuration. trimmed stands for one fixed range, 2.5 s + 10
// s, so a row with another trim would need a change in the check as well.
struct Expected {
    const char* codec;
    const char* profile;
    const char* primaries;
    const char* transfer;
    const char* matrix;
    int keyFrameInterval;
    double expectedSourceFrameRate;
    float outputFrameRate;
    const char* fileType;
    bool trimmed;
    bool audioDisabled;
    bool spatial;
};

// One combination of model and source. Rows are filled by position, so a field added or moved here
// shifts the values in the table.
struct Row {
    const char* name;
    Source source;
    int64_t codec;
    bool preserveHDR;
    int64_t beforeFrameRate;
    uint64_t afterFrameRate;
    const char* extension;
    float trimBegin;
    double trimDuration;
    bool mute;
    bool keepSpatial;
    Expected expected;
};

// The rows use this one constant for primaries, transfer function and matrix alike, so they hold
// as long as the three 709 names compare equal.
const char* k709 = kColorPrimariesITU_R_709_2;

} // namespace

TEST(ZKAssetModelCompressEocuUtilSettings, TheSessionIsSetUpFromTheModelAndTheSource)
{
    test::ClipSpec sdr;
    sdr.width = 64;
    sdr.height = 36;
    // A fifth of a second is enough, as these clips are opened and inspected but not exported.
    sdr.seconds = 0.2;
    sdr.audioChannels = { 2 };
    // Copied from the SDR spec, then changed to HEVC Main10 with BT.2020 colour, the HLG curve and
    // ten-bit pictures, so the source counts as HDR.
    test::ClipSpec hlg = sdr;
    hlg.width = 128;
    hlg.height = 72;
    hlg.codec = kVideoCodecTypeHEVC;
    hlg.profileLevel = kProfileLevelHEVCMain10AutoLevel;
    hlg.color = VideoColorProperties { kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020 };
    hlg.tenBitSource = true;
    test::ClipSpec six = sdr;
    six.audioChannels = { 6 };
    std::map<Source, std::shared_ptr<Asset>> sources {
        { Source::StereoSDR, Asset::createWithURL(test::makeClip("sdr.mp4", sdr)) },
        { Source::HLG, Asset::createWithURL(test::makeClip("hlg.mp4", hlg)) },
        { Source::SixChannels, Asset::createWithURL(test::makeClip("six.mp4", six)) },
    };

    // HDR output needs an HLG source, HEVC and the preference together. The first row has all
    // three and each of the next three drops one, which must bring back 709 colour and, for HEVC,
    // the 8-bit Main profile. Spatial audio likewise needs both the request and a source with six
    // channels.
    const Row rows[] = {
        { "HLG, HEVC, HDR kept", Source::HLG, 1, true, 30, 30, "mp4", 0, 0, false, false,
            { kVideoCodecTypeHEVC, kProfileLevelHEVCMain10AutoLevel, kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
        { "HLG, H.264, HDR preference on", Source::HLG, 0, true, 30, 30, "mp4", 0, 0, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
        { "HLG, HEVC, HDR preference off", Source::HLG, 1, false, 30, 30, "mp4", 0, 0, false, false,
            { kVideoCodecTypeHEVC, kProfileLevelHEVCMainAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
        { "SDR, HEVC, HDR preference on", Source::StereoSDR, 1, true, 30, 30, "mp4", 0, 0, false, false,
            { kVideoCodecTypeHEVC, kProfileLevelHEVCMainAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
        { "frame rates unknown (-1) and unset (0)", Source::StereoSDR, 0, false, -1, 0, "mp4", 0, 0, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
        { "frame rates 25 in, 24 out", Source::StereoSDR, 0, false, 25, 24, "mp4", 0, 0, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 24, 25, 24, kFileTypeMPEG4, false, false, false } },
        { "mov container", Source::StereoSDR, 0, false, 30, 30, "mov", 0, 0, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeQuickTimeMovie, false, false, false } },
        { "m4v container", Source::StereoSDR, 0, false, 30, 30, "m4v", 0, 0, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeAppleM4V, false, false, false } },
        { "trim 2.5 s + 10 s", Source::StereoSDR, 0, false, 30, 30, "mp4", 2.5f, 10, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, true, false, false } },
        { "muted", Source::StereoSDR, 0, false, 30, 30, "mp4", 0, 0, true, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, true, false } },
        { "spatial audio asked, stereo source", Source::StereoSDR, 0, false, 30, 30, "mp4", 0, 0, false, true,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
        { "spatial audio asked, six-channel source", Source::SixChannels, 0, false, 30, 30, "mp4", 0, 0, false, true,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, true } },
        { "six-channel source, spatial audio not asked", Source::SixChannels, 0, false, 30, 30, "mp4", 0, 0, false, false,
            { kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, k709, k709, k709, 30, 30, 30, kFileTypeMPEG4, false, false, false } },
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto model = ZKAssetEmslModel::create();
        model->videoCodec = row.codec;
        model->afterVideoSize = { 640, 360 };
        model->afterBitRate = 1500000;
        // An unknown rate of -1 or an unset 0 becomes 30. With 25 in and 24 out, the key frame
        // interval and the output rate follow 24 and the expected source rate follows 25.
        model->beforeFrameRate = row.beforeFrameRate;
        model->afterFrameRate = row.afterFrameRate;
        model->trimBeginTime = row.trimBegin;
        model->trimDuration = row.trimDuration;
        model->isVideoMute = row.mute;
        model->keepSpatialAudio = row.keepSpatial;
        auto& source = sources.at(row.source);
        auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(source);
        // The model's outputFormat is not set here: the container must come from the extension of
        // the path.
        std::string path = test::temporaryPath(std::string("out.") + row.extension);
        Driver::configureSessionForModel(*session, *model, path, row.preserveHDR);
        const auto& e = row.expected;

        EXPECT_EQ(session->outputURL, path);
        EXPECT_EQ(session->outputFileType, e.fileType);
        EXPECT_EQ(session->outputFrameRate, e.outputFrameRate);
        ASSERT_TRUE(session->videoSettings);
        const auto& video = *session->videoSettings;
        EXPECT_EQ(video.codec, e.codec);
        EXPECT_EQ(video.width, 640);
        EXPECT_EQ(video.height, 360);
        EXPECT_EQ(video.compressionProperties.averageBitRate, 1500000);
        EXPECT_EQ(video.compressionProperties.profileLevel, e.profile);
        EXPECT_EQ(video.compressionProperties.maxKeyFrameInterval, e.keyFrameInterval);
        EXPECT_EQ(video.compressionProperties.expectedSourceFrameRate, e.expectedSourceFrameRate);
        EXPECT_EQ(video.compressionProperties.allowFrameReordering, true);
        ASSERT_TRUE(video.colorProperties);
        EXPECT_EQ(video.colorProperties->colorPrimaries, e.primaries);
        EXPECT_EQ(video.colorProperties->transferFunction, e.transfer);
        EXPECT_EQ(video.colorProperties->yCbCrMatrix, e.matrix);

        if (e.trimmed) {
            // 2.5 s + 10 s at the source's own timescale (the fixture encoder's 15360 ticks a
            // second for 30 pictures a second), not a rounder one.
            ASSERT_EQ(source->duration().timescale, 15360);
            // 2.5 × 15360 = 38400 ticks and 10 × 15360 = 153600. The range runs past the end of
            // the 0.2-second clip: configuration does not clamp it to the source.
            EXPECT_EQ(session->timeRange, TimeRange::make(MediaTime::make(38400, 15360), MediaTime::make(153600, 15360)));
        } else
            EXPECT_EQ(session->timeRange, TimeRange::everything());
        // Muting turns the track off but leaves the audio settings in place, as the checks below
        // hold for the muted row too.
        EXPECT_EQ(session->audioTrackDisabled, e.audioDisabled);
        EXPECT_EQ(session->keepSpatialAudio, e.spatial);
        ASSERT_TRUE(session->audioSettings);
        const auto& audio = *session->audioSettings;
        // Six channels go out as HE-AAC, and only with spatial audio; a six-channel source without
        // it is expected to come out as 2-channel plain AAC.
        EXPECT_EQ(audio.formatID, e.spatial ? kAudioFormatMPEG4AAC_HE : kAudioFormatMPEG4AAC);
        EXPECT_EQ(audio.numberOfChannels, e.spatial ? 6 : 2);
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.encoderBitRate, 128000);
        ASSERT_TRUE(audio.channelLayout);
        EXPECT_EQ(*audio.channelLayout, (AudioChannelLayout { e.spatial ? 0x007C0006u : 0x00650002u, 0, 0 }));
    }
}

// The size shown before a run counts the video at its setting, and users choose by it.
// Grainy camera pictures at the high rates the quality steps and the bit-rate sheet
// reach used to come out several percent over: a short clip (its pictures held for a
// corrected attempt) and one past that length (one pass), through the settings the
// driver gives the session. The writer's own tests cover HEVC at these rates.
TEST(ZKAssetModelCompressEocuUtilSettings, TheVideoAverageStaysAtOrUnderAHighBitRateOnANoisySource)
{
    // fps is the output rate. The model's source rate is 30 in both cases, so the second one also
    // lowers the rate from 30 to 25.
    struct Case {
        const char* name;
        int width, height;
        double seconds;
        int64_t codec;
        uint64_t bitRate;
        uint64_t fps;
    };
    const Case cases[] = {
        { "1080p H.264 14 Mb/s over 2 s", 1920, 1080, 2, 0, 14000000, 30 },
        { "720p H.264 12 Mb/s over 6 s at 25 fps", 1280, 720, 6, 0, 12000000, 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A source recorded at more than the setting, so the grain outlasts the budget.
        // The wait is only a guard against a hang: a loaded machine takes minutes.
        test::ClipSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.seconds = c.seconds;
        spec.noisy = true;
        spec.bitRate = int64_t(c.bitRate) * 2;
        // Height and length in the name keep the two source clips apart, as noisy-1080-2.mp4 and
        // noisy-720-6.mp4.
        auto source = Asset::createWithURL(test::makeClip(std::string("noisy-") + std::to_string(c.height) + "-" + std::to_string(int(c.seconds)) + ".mp4", spec));
        auto model = ZKAssetEmslModel::create();
        model->videoCodec = c.codec;
        model->afterVideoSize = { double(c.width), double(c.height) };
        model->afterBitRate = c.bitRate;
        model->beforeFrameRate = 30;
        model->afterFrameRate = c.fps;
        auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(source);
        // The index comes from the address of c, which works because the loop takes the cases by
        // reference; a copy would not lie inside the array.
        std::string path = test::temporaryPath(std::string("high-rate-") + std::to_string(&c - cases) + ".mp4");
        Driver::configureSessionForModel(*session, *model, path, false);
        // Shared and atomic because the handler may run on another thread and may still be pending
        // if the wait below times out and the test returns.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        session->exportAsynchronouslyWithCompletionHandler([ended] { *ended = true; });
        ASSERT_TRUE(test::runMainUntil([&] { return ended->load(); }, 600));
        // The handler is given no result, so the status has to show success before the file is
        // read.
        ASSERT_EQ(session->status(), ZKOSKRAVAssetExportCataSession::StatusCompleted);

        auto info = test::inspect(path);
        ASSERT_FALSE(info.streams.empty());
        const auto& video = info.streams[0];
        ASSERT_EQ(video.type, AVMEDIA_TYPE_VIDEO);
        ASSERT_NEAR(video.durationSeconds, c.seconds, 0.1);
        // Counts the bytes of the video stream alone, without audio or container data. At 14 Mb/s
        // over 2 s the limit is 3,500,000 bytes and the lower bound of 0.9 is 3,150,000.
        double average = double(video.totalBytes()) * 8 / video.durationSeconds;
        EXPECT_LE(average, double(c.bitRate)) << "video average " << average << " bit/s over " << video.durationSeconds << " s";
        // Under the budget, but not by giving away quality the budget pays for.
        EXPECT_GE(average, double(c.bitRate) * 0.9) << "video average " << average << " bit/s";
    }
}

TEST(ZKAssetModelCompressEocuUtilSettings, TheTrimRangeStartsAtTheNearestTickAndLastsWholeTicks)
{
    // Worked in ticks: 0.0125 × 600 = 7.5 rounds up to 8, while 0.0099 × 600 = 5.94 is cut to 5
    // and 1.99999 × 30000 = 59999.7 to 59999. Cutting the length keeps the range from lasting
    // longer than was asked.
    struct Case {
        float begin;
        double duration;
        int32_t timescale;
        int64_t startValue;
        int64_t durationValue;
        int32_t expectedTimescale;
    };
    const Case cases[] = {
        // The timescale of a typical movie.
        { 2.5f, 10, 600, 1500, 6000, 600 },
        // The start is rounded to the nearest tick, the length cut down to whole ticks.
        { 0.0125f, 0.0099, 600, 8, 5, 600 },
        { 1.0f, 1.99999, 30000, 30000, 59999, 30000 },
        // An unreadable duration has no timescale: 600 stands in.
        { 2.5f, 10, 0, 1500, 6000, 600 },
        { 1.0f, 2, -1, 600, 1200, 600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << " + " << c.duration << " at " << c.timescale);
        const auto range = Driver::trimTimeRange(c.begin, c.duration, c.timescale);
        EXPECT_EQ(range.start.value, c.startValue);
        EXPECT_EQ(range.start.timescale, c.expectedTimescale);
        EXPECT_EQ(range.duration.value, c.durationValue);
        EXPECT_EQ(range.duration.timescale, c.expectedTimescale);
    }
}

TEST(ZKAssetModelCompressEocuUtilSettings, ContainersFollowTheExtensionInAnyCase)
{
    // Several spellings share one container, and an extension that is unknown or empty falls back
    // to MPEG-4.
    const std::pair<const char*, const char*> cases[] = {
        { "qt", kFileTypeQuickTimeMovie },
        { "MOV", kFileTypeQuickTimeMovie },
        { "mp4", kFileTypeMPEG4 },
        { "M4V", kFileTypeAppleM4V },
        { "m4a", kFileTypeAppleM4A },
        { "3gp", kFileType3GPP },
        { "3GPP", kFileType3GPP },
        { "3g2", kFileType3GPP2 },
        { "3gp2", kFileType3GPP2 },
        { "mkv", kFileTypeMPEG4 },
        { "", kFileTypeMPEG4 },
    };
    for (const auto& [extension, type] : cases) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(Driver::fileTypeFromFileExtension(extension), type);
    }
}

TEST(ZKAssetModelCompressEocuUtilSettings, OutputNamesKeepOnlyTheOriginalsLastComponent)
{
    // The folder part goes first, then the text after the last dot, then the format is put on:
    // archive.tar.gz gives archive.tar.m4v. Names that leave nothing usable, such as an empty one
    // or two dots, take the fallback Video. An empty format adds no dot either, and a format with
    // a path in it gives no name at all, because it could lead the output out of its folder.
    struct Case {
        const char* original;
        const char* format;
        std::optional<std::string> name;
    } cases[] = {
        { "IMG_0001.MOV", "mp4", "IMG_0001.mp4" },
        { "clip", "mov", "clip.mov" },
        { "archive.tar.gz", "m4v", "archive.tar.m4v" },
        { "../../etc/passwd", "mp4", "passwd.mp4" },
        { "a/b/photo.HEIC", "jpg", "photo.jpg" },
        { "", "mp4", "Video.mp4" },
        { ".", "mp4", "Video.mp4" },
        { "..", "mp4", "Video.mp4" },
        { "dir/..", "mp4", "Video.mp4" },
        { "clip.mov", "", "clip" },
        { "clip.mov", "../x", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original + std::string(" + ") + c.format);
        EXPECT_EQ(Driver::outputFileName(c.original, c.format, "Video"), c.name);
    }
}

// The one request every playable-video request of the app makes (the compress driver
// and the home screen's editing flows).
TEST(ZKAssetModelCompressEocuUtilSettings, ASlowMotionVideoIsRequestedInItsOriginalVersion)
{
    // The high frame rate flag is tested as a bit. The third row sets 0x20000 together with
    // another flag and still asks for the original, while 0x10000 alone does not; comparing the
    // whole value would miss the third row.
    struct Case {
        uint64_t subtypes;
        VideoRequestVersion version;
    };
    const Case cases[] = {
        { 0, VideoRequestVersion::Current },
        { AssetMediaSubtype::VideoHighFrameRate, VideoRequestVersion::Original },
        { 0x20000 | 0x10000, VideoRequestVersion::Original },
        { 0x10000, VideoRequestVersion::Current },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtypes);
        // A copy on the stack, so that the subtypes can be set without a library behind the asset.
        PhotoAsset asset = *PhotoAsset::create({}, {});
        asset.mediaSubtypes = c.subtypes;
        auto options = Driver::videoRequestOptionsForAsset(asset);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.deliveryMode, VideoRequestDeliveryMode::Automatic);
        EXPECT_TRUE(options.networkAccessAllowed);
    }
}
