/*
 * Generates small clips and a few deliberately unusable paths, opens each as an Asset and compares
 * what it reports with what went in. The tests are table driven: a row holds the inputs and the
 * expected answers, and SCOPED_TRACE names the row in a failure. The first two read tracks and
 * format descriptions directly, the third goes through the asynchronous load and its per-key
 * status, and the last runs loadError on a second thread so that a blocked open can be noticed and
 * released. Sizes are asserted before results are indexed, so a wrong count ends the test instead
 * of reading past the end.
 */
#include "MediaFixtures.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tov;
using tov::test::ClipSpec;
using tov::test::makeClip;

TEST(Asset, ProbeReadsSizeTransformRateAndColourOfVideoTracks)
{
    struct Case {
        const char* name;
        ClipSpec spec;
        AffineTransform transform;
        float frameRate;
        const char* primaries;
        const char* transfer;
        const char* matrix;
        int bits;
    };
    ClipSpec rotated;
    rotated.width = 192;
    rotated.height = 108;
    // A quarter turn. The translation of 108 is the picture's height, which moves the turned
    // picture back to coordinates that start at 0.
    rotated.transform = AffineTransform::make(0, 1, -1, 0, 108, 0);
    rotated.color = VideoColorProperties { kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 };
    ClipSpec ntsc;
    // 30000/1001 pictures a second, which is the 29.97003 expected in the table.
    ntsc.frameDuration = MediaTime::make(1001, 30000);
    ClipSpec hlg;
    hlg.codec = kVideoCodecTypeHEVC;
    hlg.profileLevel = kProfileLevelHEVCMain10AutoLevel;
    hlg.tenBitSource = true;
    hlg.color = VideoColorProperties { kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020 };
    // The ntsc clip sets no colour. Its row expects empty primaries and transfer function, yet a
    // BT.601 matrix, so an untagged clip must not come back with BT.709 values.
    Case cases[] = {
        { "rotated.mp4", rotated, AffineTransform::make(0, 1, -1, 0, 108, 0), 30.f, kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2, 8 },
        { "ntsc.mov", ntsc, AffineTransform::identity(), 29.97003f, "", "", kYCbCrMatrixITU_R_601_4, 8 },
        { "hlg.mp4", hlg, AffineTransform::identity(), 30.f, kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020, 10 },
    };
    // The rows hold copies of the specs, so changing ntsc at this point would have no effect. The
    // index has to follow the ntsc row if rows are added or moved.
    cases[1].spec.fileType = kFileTypeQuickTimeMovie;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = Asset::createWithURL(makeClip(c.name, c.spec));
        ASSERT_TRUE(asset->isReadable()) << asset->loadError()->toString();
        auto tracks = asset->tracksWithMediaType(MediaType::Video);
        ASSERT_EQ(tracks.size(), 1u);
        const AssetTrack& track = *tracks[0];
        // Exact entries: callers compare quarter turns with ==.
        EXPECT_EQ(track.preferredTransform, c.transform) << track.preferredTransform.toString();
        // The size is the stored one, before the transform: the rotated clip reports 192 by 108,
        // not 108 by 192.
        EXPECT_EQ(track.naturalSize, (Size { double(c.spec.width), double(c.spec.height) }));
        EXPECT_FLOAT_EQ(track.nominalFrameRate, c.frameRate);
        EXPECT_GT(track.estimatedDataRate, 0.f);
        ASSERT_EQ(track.formatDescriptions.size(), 1u);
        const FormatDescription& fd = track.formatDescriptions[0];
        EXPECT_EQ(fd.colorPrimaries, c.primaries);
        EXPECT_EQ(fd.transferFunction, c.transfer);
        EXPECT_EQ(fd.yCbCrMatrix, c.matrix);
        EXPECT_EQ(fd.bitsPerComponent, c.bits);
        EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.05);
    }
}

TEST(Asset, ProbeCountsAudioChannelsPerTrackInFileOrder)
{
    struct Case {
        const char* name;
        bool video;
        std::vector<int> channels;
    };
    // The row with 2 and then 6 channels is the one that pins the order: tracks returned in
    // another order would fail the per-index comparison below.
    Case cases[] = {
        { "mono.mp4", true, { 1 } },
        { "stereo-and-six.mp4", true, { 2, 6 } },
        { "no-audio.mp4", true, {} },
        { "no-video.m4a", false, { 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.video = c.video;
        spec.audioChannels = c.channels;
        if (!c.video)
            spec.fileType = kFileTypeAppleM4A;
        auto asset = Asset::createWithURL(makeClip(c.name, spec));
        EXPECT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), c.video ? 1u : 0u);
        auto audio = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(audio.size(), c.channels.size());
        for (size_t i = 0; i < audio.size(); ++i) {
            const FormatDescription& fd = audio[i]->formatDescriptions.at(0);
            ASSERT_TRUE(fd.streamDescription.has_value());
            EXPECT_EQ(fd.streamDescription->channelsPerFrame, uint32_t(c.channels[i]));
            EXPECT_EQ(fd.streamDescription->sampleRate, 44100);
            EXPECT_EQ(fd.streamDescription->formatID, kAudioFormatMPEG4AAC);
            // Compares neighbours rather than fixed numbers, because the position of the video
            // stream is not part of this check.
            if (i > 0) {
                EXPECT_GT(audio[i]->streamIndex, audio[i - 1]->streamIndex);
            }
        }
    }
}

TEST(Asset, AsynchronousLoadCompletesOffTheMainThreadAndReportsUnreadableFiles)
{
    std::string garbage = tov::test::temporaryPath("garbage.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // asset opens the path.
    std::ofstream(garbage) << "this is not a movie";
    struct Case {
        std::string url;
        KeyValueStatus status;
        int64_t code;
    };
    Case cases[] = {
        { "file://" + makeClip("fine.mp4", {}), KeyValueStatus::Loaded, 0 },
        { garbage, KeyValueStatus::Failed, kMediaErrorFileFormatNotRecognized },
        { tov::test::temporaryPath("missing.mp4"), KeyValueStatus::Failed, kMediaErrorNoSuchFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto asset = Asset::createWithURL(c.url);
        std::atomic<bool> done { false };
        // Starts as true so that the check below fails unless the handler really ran and found
        // itself elsewhere.
        std::atomic<bool> onMain { true };
        asset->loadValuesAsynchronouslyForKeys({ "tracks", "duration" }, [&] {
            // Stored before done, so that once the wait sees done the thread answer is final.
            onMain = isMainThread();
            done = true;
        });
        ASSERT_TRUE(tov::test::runMainUntil([&] { return done.load(); }));
        EXPECT_FALSE(onMain.load());
        Error error;
        EXPECT_EQ(asset->statusOfValueForKey("tracks", &error), c.status);
        if (c.status == KeyValueStatus::Failed) {
            EXPECT_EQ(error.domain, kMediaErrorDomain);
            EXPECT_EQ(error.code, c.code) << error.toString();
            EXPECT_TRUE(asset->tracks().empty());
            EXPECT_FALSE(asset->duration().isValid());
        }
    }
}

TEST(Asset, PathsThatAreNotRegularFilesAreRefusedWithoutOpeningThem)
{
    // A pipe without a writer would block an open for reading for ever.
    std::string pipe = tov::test::temporaryPath("pipe.mp4");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string folder = tov::test::temporaryPath("folder.mp4");
    std::filesystem::create_directory(folder);
    std::string socketPath = tov::test::temporaryPath("socket.mp4");
    int listener = tov::test::bindUnixSocket(socketPath);
    ASSERT_GE(listener, 0);
    // A link to a pipe is refused like the pipe; a link to a clip is read.
    std::string linkToPipe = tov::test::temporaryPath("link.mp4");
    std::filesystem::create_symlink(pipe, linkToPipe);
    std::string linkToClip = tov::test::temporaryPath("clip-link.mp4");
    std::filesystem::create_symlink(makeClip("clip.mp4", {}), linkToClip);

    struct Case {
        std::string path;
        // Words the error description must contain; null marks a path that has to load.
        const char* kind;
    };
    const Case cases[] = {
        { pipe, "a pipe" },
        { linkToPipe, "a pipe" },
        { folder, "a folder" },
        { socketPath, "a socket" },
        { "/dev/zero", "a device" },
        { linkToClip, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto asset = Asset::createWithURL(c.path);
        // launch::async gives the load its own thread, and the captured pointer keeps the asset
        // alive there. The future's destructor waits for that thread, so a hung load has to be
        // released before this iteration ends.
        auto loaded = std::async(std::launch::async, [asset] { return asset->loadError(); });
        if (loaded.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the blocked open through (it then reads an empty pipe) so that the
            // test can end, and fail.
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
            loaded.wait();
            ADD_FAILURE() << "opening the path hung";
            continue;
        }
        auto error = loaded.get();
        if (!c.kind) {
            EXPECT_FALSE(error.has_value());
            EXPECT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), 1u);
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, kMediaErrorDomain);
        // The refused kinds share one code, so the description is what tells a pipe from a folder
        // or a device.
        EXPECT_EQ(error->code, kMediaErrorFileFormatNotRecognized);
        EXPECT_NE(error->localizedDescription().find(c.kind), std::string::npos) << error->localizedDescription();
        EXPECT_TRUE(asset->tracks().empty());
    }
    ::close(listener);
}
