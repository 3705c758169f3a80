/*
 * Exports generated clips and judges the outcome from outside: session status and error, the
 * streams and packets of the written file, and the frame numbers drawn into its pictures. A
 * session is created from an asset and a preset, is then given its destination, file type and
 * perhaps a range or composition, and is run through exportAndWait, which turns the main run loop
 * until the completion handler has been called. The cancel test drives its later exports by hand,
 * since it has to act between start and completion. Preset sizes and preset compatibility are
 * checked without exporting.
 */
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "SampleReading.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace tov {
namespace {

// Runs the export to its end and checks that the completion ran exactly once.
void exportAndWait(AssetExportSession& session)
{
    // The handler shares ownership of the counter, because a failed wait below returns from this
    // function while the export may still call the handler later.
    auto calls = std::make_shared<std::atomic<int>>(0);
    session.exportAsynchronouslyWithCompletionHandler([calls] { ++*calls; });
    // A failed ASSERT leaves this helper but not the calling test, so callers still have to check
    // the session's status themselves.
    ASSERT_TRUE(test::runMainUntil([&] { return calls->load() > 0; }, 60));
    // The wait ends at the first call. Draining the loop gives a second, wrongly queued completion
    // the chance to be counted before the comparison with 1.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls->load(), 1);
}

TEST(AssetExportSession, PresetsFitThePictureIntoTheirBoxWithoutEnlargingIt)
{
    struct Case {
        const char* preset;
        Size source;
        Size expected;
    };
    // The scale is the smaller of box width / width and box height / height, and never above 1.
    // For 3000x1000 in 1920x1080 that is min(0.64, 1.08), which gives 1920x640, while 160x90 stays
    // as it is. A portrait source turns the box, so 1080x1920 becomes 540x960. For 1001x999 in
    // 960x540 the factor is 540/999 and the exact width 541.08, yet 540 is expected: the result is
    // not simply rounded to the nearest integer.
    const Case cases[] = {
        { kAssetExportPresetMediumQuality, { 1920, 1080 }, { 960, 540 } },
        { kAssetExportPresetMediumQuality, { 1080, 1920 }, { 540, 960 } },
        { kAssetExportPresetLowQuality, { 1920, 1080 }, { 640, 360 } },
        { kAssetExportPresetHighestQuality, { 1918, 1078 }, { 1918, 1078 } },
        { kAssetExportPreset1280x720, { 160, 90 }, { 160, 90 } },
        { kAssetExportPreset640x480, { 1920, 1080 }, { 640, 360 } },
        { kAssetExportPreset640x480, { 1440, 1080 }, { 640, 480 } },
        { kAssetExportPreset1920x1080, { 3000, 1000 }, { 1920, 640 } },
        { kAssetExportPreset960x540, { 1001, 999 }, { 540, 540 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + std::to_string(c.source.width) + "x" + std::to_string(c.source.height));
        Size size = AssetExportPreset::named(c.preset)->outputSize(c.source);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

TEST(AssetExportSession, CompatiblePresetsStopAtTheFirstBoxThatHoldsThePicture)
{
    test::ClipSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.seconds = 0.2;
    auto asset = Asset::createWithURL(test::makeClip("hd.mp4", spec));
    // The vectors are compared element by element, so the order counts as well as the contents.
    // The boxes of 640x480 and 960x540 are smaller than the 1280x720 picture and still listed. The
    // 1280x720 box is the first that holds it, so 1920x1080 is left out.
    std::vector<std::string> expected { kAssetExportPresetPassthrough, kAssetExportPresetLowQuality, kAssetExportPresetMediumQuality,
        kAssetExportPresetHighestQuality, kAssetExportPreset640x480, kAssetExportPreset960x540, kAssetExportPreset1280x720 };
    EXPECT_EQ(AssetExportSession::exportPresetsCompatibleWithAsset(asset), expected);
    // create applies the same rule as the list: a preset that is known but not compatible gives
    // null, just as an unknown name does.
    EXPECT_EQ(AssetExportSession::create(asset, kAssetExportPreset1920x1080), nullptr);
    EXPECT_EQ(AssetExportSession::create(asset, "AVAssetExportPresetNoSuchThing"), nullptr);

    // Creating an asset for a missing file succeeds. The absence shows up later, as an empty
    // preset list and a null session, even for pass-through, which encodes nothing.
    auto missing = Asset::createWithURL(test::temporaryPath("missing.mp4"));
    EXPECT_TRUE(AssetExportSession::exportPresetsCompatibleWithAsset(missing).empty());
    EXPECT_EQ(AssetExportSession::create(missing, kAssetExportPresetPassthrough), nullptr);

    auto session = AssetExportSession::create(asset, kAssetExportPresetMediumQuality);
    ASSERT_NE(session, nullptr);
    std::vector<std::string> types { kFileTypeQuickTimeMovie, kFileTypeMPEG4, kFileTypeAppleM4V };
    EXPECT_EQ(session->supportedFileTypes(), types);
}

TEST(AssetExportSession, PassthroughIntoMovKeepsEveryPacketBitExact)
{
    test::ClipSpec spec;
    spec.seconds = 1.0;
    spec.audioChannels = { 2 };
    // Maps a stored point (x, y) to (90 - y, x), a quarter turn clockwise. The 90 moves the turned
    // picture back into positive coordinates.
    spec.transform = AffineTransform { 0, 1, -1, 0, 90, 0 };
    std::string source = test::makeClip("source.mp4", spec);
    auto session = AssetExportSession::create(Asset::createWithURL(source), kAssetExportPresetPassthrough);
    ASSERT_NE(session, nullptr);
    // The destination is written as a file URL here and as a plain path in the other tests, so
    // both spellings stay covered.
    session->outputURL = "file://" + test::temporaryPath("copy.mov");
    session->outputFileType = kFileTypeQuickTimeMovie;
    exportAndWait(*session);
    ASSERT_EQ(session->status(), AssetExportSessionStatus::Completed) << (session->error() ? session->error()->toString() : "");
    EXPECT_FLOAT_EQ(session->progress(), 1.0f);

    auto in = test::inspect(source);
    auto out = test::inspect(test::temporaryPath("copy.mov"));
    // A brand has four characters, so the QuickTime one is padded with two spaces.
    EXPECT_EQ(out.majorBrand, "qt  ");
    // Equal counts are asserted before the loops because these index the output's streams and
    // packets with the source's indices.
    ASSERT_EQ(out.streams.size(), in.streams.size());
    for (size_t i = 0; i < in.streams.size(); ++i) {
        SCOPED_TRACE("stream " + std::to_string(i));
        ASSERT_EQ(out.streams[i].packets.size(), in.streams[i].packets.size());
        for (size_t p = 0; p < in.streams[i].packets.size(); ++p) {
            // Comparing packets rather than decoded pictures is what proves a copy: a re-encode
            // could look the same but would change the hashes. The key flags are compared too,
            // because they live outside the packet data and a muxer could lose them.
            EXPECT_EQ(out.streams[i].packets[p].hash, in.streams[i].packets[p].hash) << "packet " << p;
            EXPECT_EQ(out.streams[i].packets[p].key, in.streams[i].packets[p].key) << "packet " << p;
        }
    }
    // The display matrix travels with the stream.
    auto copied = Asset::createWithURL(test::temporaryPath("copy.mov"));
    auto video = copied->tracksWithMediaType(MediaType::Video);
    ASSERT_EQ(video.size(), 1u);
    // In an identity matrix b and c are both 0, so 1 and -1 show that the rotation survived and
    // that its direction did not flip.
    EXPECT_EQ(video[0]->preferredTransform.b, 1);
    EXPECT_EQ(video[0]->preferredTransform.c, -1);
}

TEST(AssetExportSession, MediumQualityWithATimeRangeExportsOnlyThatRange)
{
    test::ClipSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.seconds = 3.0;
    spec.audioChannels = { 2 };
    spec.frameNumber = true;
    auto asset = Asset::createWithURL(test::makeClip("long.mp4", spec));
    auto session = AssetExportSession::create(asset, kAssetExportPresetMediumQuality);
    ASSERT_NE(session, nullptr);
    session->outputURL = test::temporaryPath("range.mp4");
    session->outputFileType = kFileTypeMPEG4;
    // The second argument is a duration, not an end: the range runs from 1 s to 2 s.
    session->timeRange = TimeRange::make(MediaTime::make(1, 1), MediaTime::make(1, 1));
    exportAndWait(*session);
    ASSERT_EQ(session->status(), AssetExportSessionStatus::Completed) << (session->error() ? session->error()->toString() : "");

    auto info = test::inspect(test::temporaryPath("range.mp4"));
    ASSERT_EQ(info.streams.size(), 2u);
    const auto& video = info.streams[0];
    // 1280x720 is scaled by 0.75 to fit the 960x540 box.
    EXPECT_EQ(video.width, 960);
    EXPECT_EQ(video.height, 540);
    EXPECT_EQ(video.codec, AV_CODEC_ID_H264);
    // One second at 30 fps is 30 packets. One more or less is accepted at the edges of the range.
    EXPECT_NEAR(double(video.packets.size()), 30, 1);
    EXPECT_NEAR(info.streams[1].durationSeconds, 1.0, 0.05);
    auto result = Asset::createWithURL(test::temporaryPath("range.mp4"));
    EXPECT_NEAR(result->duration().seconds(), 1.0, 0.05);
    // The first picture is the source's picture at 1 s, the last one just before 2 s.
    auto generator = AssetImageGenerator::create(result);
    // With a tolerance the generator may answer with a nearby key frame. Zero on both sides forces
    // the exact picture, which the frame numbers below depend on.
    generator->requestedTimeToleranceBefore = MediaTime::zero();
    generator->requestedTimeToleranceAfter = MediaTime::zero();
    auto first = generator->copyCGImageAtTime(MediaTime::zero());
    // 0.99 s is in the output's picture 29 (0.99 * 30 = 29.7), which should be source picture 30 +
    // 29 = 59.
    auto last = generator->copyCGImageAtTime(MediaTime::makeWithSeconds(0.99, 600));
    ASSERT_FALSE(first.isError() || last.isError());
    EXPECT_EQ(test::readFrameNumber(*first.value()), 30);
    EXPECT_EQ(test::readFrameNumber(*last.value()), 59);
}

TEST(AssetExportSession, ARangeOpensOnThePictureShownAtItsStartWhereverItFallsInTheGroupOfPictures)
{
    struct Start {
        const char* where;
        double seconds;
    };
    // With key frames 30 pictures apart, the starts fall on source pictures 30, 30, 45 and 59:
    // 1.005 * 30 = 30.15, 1.52 * 30 = 45.6 and 1.99 * 30 = 59.7. Except for the first, each start
    // lies inside the time a picture is shown, so that picture has to be carried over to time 0 of
    // the output.
    const Start starts[] = { { "on a key frame", 1.0 }, { "just after a key frame", 1.005 }, { "mid-GOP", 1.52 }, { "just before a key frame", 1.99 } };
    int index = 0;
    for (const char* codec : { kVideoCodecTypeH264, kVideoCodecTypeHEVC }) {
        test::ClipSpec spec;
        spec.width = 160;
        spec.height = 96;
        spec.seconds = 3.0;
        spec.codec = codec;
        spec.frameNumber = true;
        spec.maxKeyFrameInterval = 30;
        // Reordering makes decode order differ from display order, so a cut made in decode order
        // would pick wrong pictures around the start.
        spec.allowFrameReordering = true;
        auto asset = Asset::createWithURL(test::makeClip(std::string("numbered-") + codec + ".mp4", spec));
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(codec) + ", start " + start.where);
            auto session = AssetExportSession::create(asset, kAssetExportPresetHighestQuality);
            ASSERT_NE(session, nullptr);
            // The index runs on across both codecs, so the eight exports get separate
            // destinations. A repeated name would be refused as an existing file.
            session->outputURL = test::temporaryPath("range" + std::to_string(index++) + ".mp4");
            session->outputFileType = kFileTypeMPEG4;
            // At 600 ticks per second all four starts and the duration are whole numbers of ticks,
            // for example 1.52 s = 912, so no rounding moves the cut.
            session->timeRange = TimeRange::make(MediaTime::makeWithSeconds(start.seconds, 600), MediaTime::makeWithSeconds(0.99, 600));
            exportAndWait(*session);
            ASSERT_EQ(session->status(), AssetExportSessionStatus::Completed) << (session->error() ? session->error()->toString() : "");

            // The length may be off by one picture, since the range can begin and end in the
            // middle of one. The extra 1e-6 absorbs floating-point error.
            EXPECT_NEAR(test::inspect(session->outputURL).streams.at(0).durationSeconds, 0.99, 1.0 / 30 + 1e-6);
            auto pictures = test::readPictures(Asset::createWithURL(session->outputURL));
            ASSERT_FALSE(pictures.empty());
            EXPECT_NEAR(pictures.front().time, 0, 1e-6);
            // Each output time is mapped back to the source picture on show then. For a start of
            // 1.52 s, time 0 gives floor(45.6) = 45 and the next picture, at about 0.0133 s, gives
            // 46. The 1e-6 keeps a product that lands a hair below a whole number from dropping to
            // the previous picture.
            for (const auto& picture : pictures)
                EXPECT_EQ(test::frameNumber(picture), int(std::floor((start.seconds + picture.time) * 30 + 1e-6))) << "at " << picture.time;
        }
    }
}

TEST(AssetExportSession, AnExistingDestinationIsRefusedAndLeftAlone)
{
    test::ClipSpec spec;
    spec.seconds = 0.3;
    auto asset = Asset::createWithURL(test::makeClip("source.mp4", spec));
    std::string destination = test::temporaryPath("taken.mp4");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the export looks at it.
    std::ofstream(destination) << "keep me";
    // One preset copies packets and the other encodes, so the refusal is checked on both ways of
    // exporting.
    for (const char* preset : { kAssetExportPresetPassthrough, kAssetExportPresetLowQuality }) {
        SCOPED_TRACE(preset);
        auto session = AssetExportSession::create(asset, preset);
        ASSERT_NE(session, nullptr);
        session->outputURL = destination;
        session->outputFileType = kFileTypeMPEG4;
        exportAndWait(*session);
        EXPECT_EQ(session->status(), AssetExportSessionStatus::Failed);
        ASSERT_TRUE(session->error());
        EXPECT_EQ(session->error()->code, kMediaErrorFileAlreadyExists);
        // The content is read back because a check that the file exists would also pass if the
        // export had truncated or replaced it.
        std::ifstream in(destination);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "keep me");
    }
}

TEST(AssetExportSession, BadRequestsFailWithAClearErrorAndWriteNothing)
{
    test::ClipSpec spec;
    spec.seconds = 0.5;
    auto asset = Asset::createWithURL(test::makeClip("source.mp4", spec));
    struct Case {
        const char* name;
        std::string fileType;
        TimeRange range;
        bool composition;
        // The default lets the cases for the copying path leave out the preset. It has to stay the
        // last member for the shorter initializers to work.
        std::string preset { kAssetExportPresetPassthrough };
    };
    // A range that starts before 0 once exported the whole clip instead.
    TimeRange beforeTheStart = TimeRange::make(MediaTime::make(-2, 1), MediaTime::make(3, 1));
    // The range before the start runs from -2 s to 1 s and so covers the whole 0.5 s clip: it must
    // be refused for its start, not for missing the media. It appears twice because copying and
    // encoding are separate paths.
    const Case cases[] = {
        { "no file type", "", TimeRange::everything(), false },
        { "unknown file type", "public.avi", TimeRange::everything(), false },
        { "range after the end", kFileTypeMPEG4, TimeRange::make(MediaTime::make(5, 1), MediaTime::make(1, 1)), false },
        { "range before the start, copied", kFileTypeMPEG4, beforeTheStart, false },
        { "range before the start, encoded", kFileTypeMPEG4, beforeTheStart, false, kAssetExportPresetLowQuality },
        { "pass-through with a composition", kFileTypeMPEG4, TimeRange::everything(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = AssetExportSession::create(asset, c.preset);
        // The cases share one destination. The check at the end of the loop that no file is left
        // therefore also protects the next case, which would otherwise fail merely because the
        // file exists.
        session->outputURL = test::temporaryPath("out.mp4");
        session->outputFileType = c.fileType;
        session->timeRange = c.range;
        if (c.composition)
            session->videoComposition = VideoComposition::videoCompositionWithPropertiesOfAsset(asset);
        exportAndWait(*session);
        EXPECT_EQ(session->status(), AssetExportSessionStatus::Failed);
        EXPECT_TRUE(session->error());
        EXPECT_FALSE(test::fileExists(test::temporaryPath("out.mp4")));
    }
}

TEST(AssetExportSession, CancelLeavesNoFileWhetherWaitingOrExporting)
{
    test::ClipSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.seconds = 4.0;
    spec.noisy = true;
    spec.audioChannels = { 2 };
    auto asset = Asset::createWithURL(test::makeClip("big.mp4", spec));

    auto early = AssetExportSession::create(asset, kAssetExportPresetHighestQuality);
    ASSERT_NE(early, nullptr);
    early->outputURL = test::temporaryPath("early.mp4");
    early->outputFileType = kFileTypeMPEG4;
    // Cancelling before the start has to stick: the export started afterwards must still call its
    // handler once and end as Cancelled without creating a file.
    early->cancelExport();
    exportAndWait(*early);
    EXPECT_EQ(early->status(), AssetExportSessionStatus::Cancelled);
    EXPECT_FALSE(test::fileExists(test::temporaryPath("early.mp4")));

    for (const char* preset : { kAssetExportPresetHighestQuality, kAssetExportPresetPassthrough }) {
        SCOPED_TRACE(preset);
        auto session = AssetExportSession::create(asset, preset);
        // This compares pointers, not text. It works because preset was copied from the same
        // constant in the list above.
        std::string path = test::temporaryPath(std::string("late-") + (preset == kAssetExportPresetPassthrough ? "copy" : "encode") + ".mov");
        session->outputURL = path;
        session->outputFileType = kFileTypeQuickTimeMovie;
        auto done = std::make_shared<std::atomic<int>>(0);
        session->exportAsynchronouslyWithCompletionHandler([done] { ++*done; });
        // Waits until output has begun, so the cancel hits a running export. The second condition
        // ends the wait early when the export finishes before the writing is noticed.
        ASSERT_TRUE(test::runMainUntil([&] { return test::isBeingWritten(path) || done->load(); }, 60));
        session->cancelExport();
        // The cancelled export still owes its completion. The file checks have to wait for it,
        // because the cleanup may go on after cancelExport returns.
        ASSERT_TRUE(test::runMainUntil([&] { return done->load() > 0; }, 60));
        if (session->status() == AssetExportSessionStatus::Completed && preset == kAssetExportPresetPassthrough)
            continue; // a copy of a 4 s clip may end before the cancel arrives; that is not a fault
        EXPECT_EQ(session->status(), AssetExportSessionStatus::Cancelled) << "the export ended before the cancel; make the clip longer";
        // Both the destination and a write still in progress are checked, so that neither a
        // finished file nor a partial one may remain.
        EXPECT_FALSE(test::fileExists(path));
        EXPECT_FALSE(test::isBeingWritten(path));
    }
}

} // namespace
} // namespace tov
