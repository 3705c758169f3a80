/*
 * Runs whole speed-change exports on generated clips and inspects the files they write. A session
 * is configured by makeSession, launched by start, which collects its callbacks in an Outcome, and
 * followed by waitFor until one ending has arrived and the workers are done. The clips carry a
 * known tone and drawn frame numbers, so speed, pitch and picture order can be measured from the
 * output. Other tests cover the transform arithmetic, parameter errors, failures and cancelling,
 * where the destination must not be left with a partial file.
 */
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/MediaProbe.h"
#include "platform/media/tests/SampleReading.h"

#include "editing/engine/ZKVideoSpeedExportSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaError.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace tov;

namespace {

// Collects the callbacks of one run. The three kinds of ending are counted separately, so a test
// can tell a wrong ending from a repeated one.
struct Outcome {
    int successes { 0 };
    int cancels { 0 };
    std::vector<Error> failures;
    std::vector<float> progress;
    bool allOnMain { true };

    // Counts endings only, not progress reports. A finished run must bring this to exactly 1.
    int calls() const { return successes + cancels + int(failures.size()); }
};

VideoOutputSettings videoSettings(int width, int height)
{
    VideoOutputSettings settings;
    settings.codec = kVideoCodecTypeH264;
    settings.width = width;
    settings.height = height;
    settings.compressionProperties.averageBitRate = 400000;
    return settings;
}

AudioOutputSettings stereoAAC()
{
    AudioOutputSettings settings;
    settings.formatID = kAudioFormatMPEG4AAC;
    settings.numberOfChannels = 2;
    settings.sampleRate = 44100;
    settings.encoderBitRate = 128000;
    return settings;
}

// A session writing to destination at width × height, 30 fps, with stereo AAC.
std::shared_ptr<ZKVideoSpeedExportSession> makeSession(const std::string& destination, float speed, int width = 96, int height = 54)
{
    auto session = ZKVideoSpeedExportSession::create();
    session->outputURL = destination;
    session->outputFileType = kFileTypeMPEG4;
    // The expected packet counts rest on this rate: 5 s of output are 150 pictures.
    session->outputFrameRate = 30;
    session->speedValue = speed;
    session->videoOutputSettings = videoSettings(width, height);
    session->audioOutputSettings = stereoAAC();
    return session;
}

// Starts the export and returns at once. The blocks share ownership of the outcome, so it stays
// valid for late callbacks even when the caller has dropped the session. Call it on the main
// thread: the calling thread is the one that later callbacks are compared with.
std::shared_ptr<Outcome> start(ZKVideoSpeedExportSession& session, const std::string& source, std::function<void(float)> onProgress = {})
{
    auto outcome = std::make_shared<Outcome>();
    auto mainThread = std::this_thread::get_id();
    // Once false, the flag stays false, so a single callback on the wrong thread is enough to fail
    // the check.
    auto onMain = [outcome, mainThread] { outcome->allOnMain = outcome->allOnMain && std::this_thread::get_id() == mainThread; };
    session.adjustSpeedVideoAssetSuccessBlockCancelBlockFailedBlockProgressBlock(
        source,
        [outcome, onMain] {
            onMain();
            ++outcome->successes;
        },
        [outcome, onMain] {
            onMain();
            ++outcome->cancels;
        },
        [outcome](const Error& error) { outcome->failures.push_back(error); },
        [outcome, onMain, onProgress](float value) {
            onMain();
            outcome->progress.push_back(value);
            if (onProgress)
                onProgress(value);
        });
    return outcome;
}

// Waits for the first ending, then lets the workers finish and empties the main loop, so that a
// wrongly sent second ending would be counted as well. A failed ASSERT_TRUE leaves only this
// helper and not the test, which is why callers check the outcome again themselves.
void waitFor(const std::shared_ptr<Outcome>& outcome)
{
    ASSERT_TRUE(test::runMainUntil([&] { return outcome->calls() > 0; }, 120));
    test::waitForWorkers();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome->calls(), 1);
}

// Each entry in channels becomes one audio track with that many channels. The frame number is
// drawn into the picture so that it can be read back after the export.
std::string toneClip(const std::string& name, double seconds, std::vector<int> channels = { 2 })
{
    test::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.seconds = seconds;
    spec.frameNumber = true;
    spec.audioChannels = std::move(channels);
    return test::makeClip(name, spec);
}

} // namespace

TEST(ZKVideoSpeedExportSession, RetimesPictureAndSoundAndKeepsThePitch)
{
    struct Case {
        double sourceSeconds;
        float speed;
        float preview;
        double expectedSeconds;
    };
    // The expected length is the exported part of the source divided by the speed: 10 / 0.5 = 20
    // s, or 6 / 2 = 3 s. A preview of 0 stands for the whole source, and a 2 s preview at normal
    // speed gives 2 s.
    const Case cases[] = {
        { 10, 2.0f, 0, 5 },
        { 10, 0.5f, 0, 20 },
        { 1, 0.1f, 0, 10 },
        { 10, 10.0f, 0, 1 },
        { 3, 1.0f, 0, 3 },
        // A preview longer than the source exports all of it.
        { 6, 2.0f, 10, 3 },
        { 6, 1.0f, 2, 2 },
    };
    // Keyed by length, so the seven cases share four source clips and each is encoded once.
    std::map<double, std::string> clips;
    for (const auto& c : cases) {
        if (!clips.count(c.sourceSeconds))
            clips[c.sourceSeconds] = toneClip("tone" + std::to_string(int(c.sourceSeconds)) + ".mp4", c.sourceSeconds);
    }
    // Relies on the table having a 10 s case: for a missing key, operator[] would insert an empty
    // path. The source is measured first, so that the outputs are compared with a tone known to be
    // really there.
    double sourceTone = test::dominantFrequency(test::readSound(Asset::createWithURL(clips[10])));
    ASSERT_NEAR(sourceTone, 220, 5);

    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.sourceSeconds) + " s at " + std::to_string(c.speed) + "x, preview " + std::to_string(c.preview));
        std::string destination = test::temporaryPath("speed" + std::to_string(index++) + ".mp4");
        auto session = makeSession(destination, c.speed);
        // Has to be set before start, like the rest of the session's settings.
        session->previewDuration = c.preview;
        auto outcome = start(*session, clips[c.sourceSeconds]);
        waitFor(outcome);
        ASSERT_EQ(outcome->successes, 1) << (outcome->failures.empty() ? "" : outcome->failures[0].toString());
        EXPECT_TRUE(outcome->allOnMain);

        auto info = test::inspect(destination);
        ASSERT_EQ(info.streams.size(), 2u);
        const auto& video = info.streams[0];
        const auto& audio = info.streams[1];
        // One picture at 30 fps may be gained or lost at the end; the small extra absorbs
        // floating-point rounding.
        EXPECT_NEAR(video.durationSeconds, c.expectedSeconds, 1.0 / 30 + 1e-6);
        EXPECT_NEAR(double(video.packets.size()), c.expectedSeconds * 30, 1.0);
        // AAC comes in packets of 1024 samples, about 23 ms at 44100 Hz. Sound and picture may
        // differ by one packet plus one picture, about 57 ms.
        EXPECT_NEAR(audio.durationSeconds, video.durationSeconds, 1024.0 / 44100 + 1.0 / 30);
        auto sound = test::readSound(Asset::createWithURL(destination));
        // This is what tells time stretching from plain faster playback: at 2x the latter would
        // turn 220 Hz into 440 Hz, far outside the 2 % (about 4.4 Hz) allowed.
        EXPECT_NEAR(test::dominantFrequency(sound), sourceTone, sourceTone * 0.02);

        // Pictures run on through the source at the speed: picture k shows source frame k × speed.
        if (c.speed == 2.0f && c.preview == 0) {
            auto pictures = test::readPictures(Asset::createWithURL(destination));
            // One picture fewer than 5 × 30 = 150 is accepted. In the loop below, picture 147
            // shows source frame 294, which reads as 294 - 256 = 38.
            ASSERT_GE(pictures.size(), 149u);
            for (size_t k = 0; k < pictures.size(); k += 7)
                EXPECT_EQ(test::frameNumber(pictures[k]), int(2 * k) % 256) << "picture " << k << " (the drawn number has 8 bits)";
        }
    }
}

TEST(ZKVideoSpeedExportSession, ProgressArrivesOnMainNeverFallsMovesInStepsAndEndsAtOne)
{
    std::string source = toneClip("progress.mp4", 4);
    auto session = makeSession(test::temporaryPath("progress-out.mp4"), 1.0f);
    auto outcome = start(*session, source);
    waitFor(outcome);
    ASSERT_EQ(outcome->successes, 1);
    EXPECT_TRUE(outcome->allOnMain);
    // Checked before back() and front(), which must not be called on an empty vector.
    ASSERT_GE(outcome->progress.size(), 10u);
    EXPECT_EQ(outcome->progress.back(), 1.0f);
    for (size_t i = 1; i < outcome->progress.size(); ++i) {
        EXPECT_GE(outcome->progress[i], outcome->progress[i - 1]);
        // The last step to 1 may be smaller than the others, because the end is reported however
        // little is left.
        if (outcome->progress[i] < 1) {
            // Steps of at least 0.004 keep the reports to about 250 a run. The 1e-6 allows for
            // rounding when two floats are subtracted.
            EXPECT_GE(outcome->progress[i] - outcome->progress[i - 1], 0.004f - 1e-6f) << "report " << i;
        }
    }
    EXPECT_GE(outcome->progress.front(), 0.0f);
}

TEST(ZKVideoSpeedExportSession, TransformTurnsThenStretchesToTheOutput)
{
    struct Case {
        AffineTransform preferred;
        Size natural;
        Size target;
        AffineTransform expected;
    };
    // The first row's turn carries no shift, so a 1920 × 1080 picture would land at x from -1080
    // to 0. The expected tx of 1080 moves it back into the frame. In the square case the upright
    // width comes from the stored height, so sx ends up in c, and the shift shrinks with it: 1080
    // × 720 / 1080 = 720.
    const Case cases[] = {
        // Upright portrait recording written at its own upright size: scale 1.
        { AffineTransform::make(0, 1, -1, 0, 0, 0), { 1920, 1080 }, { 1080, 1920 }, AffineTransform::make(0, 1, -1, 0, 1080, 0) },
        // The same stretched into a square: sx = 720/1080, sy = 720/1920.
        { AffineTransform::make(0, 1, -1, 0, 0, 0), { 1920, 1080 }, { 720, 720 },
            AffineTransform::make(0, 720.0 / 1920, -720.0 / 1080, 0, 720, 0) },
        { AffineTransform::make(0, -1, 1, 0, 0, 1920), { 1920, 1080 }, { 1080, 1920 }, AffineTransform::make(0, -1, 1, 0, 0, 1920) },
        { AffineTransform::make(-1, 0, 0, -1, 1920, 1080), { 1920, 1080 }, { 960, 540 }, AffineTransform::make(-0.5, 0, 0, -0.5, 960, 540) },
        { AffineTransform::identity(), { 1920, 1080 }, { 1280, 720 }, AffineTransform::makeScale(1280.0 / 1920, 720.0 / 1080) },
        // A side of 0 leaves the picture alone.
        { AffineTransform::identity(), { 0, 1080 }, { 1280, 720 }, AffineTransform::identity() },
        { AffineTransform::identity(), { 1920, 1080 }, { 0, 720 }, AffineTransform::identity() },
    };
    for (const auto& c : cases) {
        // Needs no file: the natural size and the preferred transform are set by hand.
        AssetTrack track;
        track.naturalSize = c.natural;
        track.preferredTransform = c.preferred;
        auto t = ZKVideoSpeedExportSession::transformForContentModeWithVideoTrackTargetSize(track, c.target);
        SCOPED_TRACE(t.toString());
        // The four scale and turn terms are at most 1 here, while the shifts reach 1920 and so get
        // a wider tolerance.
        EXPECT_NEAR(t.a, c.expected.a, 1e-12);
        EXPECT_NEAR(t.b, c.expected.b, 1e-12);
        EXPECT_NEAR(t.c, c.expected.c, 1e-12);
        EXPECT_NEAR(t.d, c.expected.d, 1e-12);
        EXPECT_NEAR(t.tx, c.expected.tx, 1e-9);
        EXPECT_NEAR(t.ty, c.expected.ty, 1e-9);
    }
    struct Rate {
        double requested;
        int fps;
    };
    // The fraction is cut off, not rounded: 29.97 gives 29. Rates that leave no whole frame a
    // second, such as 0.5, 0 or -3, fall back to 25.
    for (auto [requested, fps] : { Rate { 29.97, 29 }, Rate { 0, 25 }, Rate { -3, 25 }, Rate { 60, 60 }, Rate { 0.5, 25 } })
        EXPECT_EQ(ZKVideoSpeedExportSession::framesPerSecondForOutputFrameRate(requested), fps) << requested;
}

TEST(ZKVideoSpeedExportSession, QuarterTurnedClipComesOutUpright)
{
    test::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.seconds = 0.5;
    // Grey around the red marker: the corners stay apart whatever the encoder's noise.
    spec.neutralChroma = true;
    spec.transform = AffineTransform::make(0, 1, -1, 0, 90, 0);
    std::string source = test::makeClip("turned.mp4", spec);
    std::string destination = test::temporaryPath("upright.mp4");
    // 90 × 160 is the clip's own upright size, so only the turn is at work and no stretching.
    auto session = makeSession(destination, 1.0f, 90, 160);
    session->audioTrackDisabled = true;
    auto outcome = start(*session, source);
    waitFor(outcome);
    ASSERT_EQ(outcome->successes, 1);
    auto pictures = test::readPictures(Asset::createWithURL(destination));
    // Also guards the pictures[0] accesses that follow.
    ASSERT_FALSE(pictures.empty());
    ASSERT_EQ(pictures[0].width, 90);
    ASSERT_EQ(pictures[0].height, 160);
    // The stored top-left marker shows at the upright top-right.
    int chromaWidth = 45;
    // Chroma has half the resolution, so a row is 45 samples wide for 90 pixels. This is row 3,
    // column 41, around pixel (82, 6); neutral grey would be near 128, and red lies well above it.
    EXPECT_GT(pictures[0].cr[size_t(3 * chromaWidth + chromaWidth - 4)], 180);
    // Row 3, column 3, the same height at the left edge. A picture left unturned or turned the
    // other way would not pass both checks.
    EXPECT_LT(pictures[0].cr[size_t(3 * chromaWidth + 3)], 160);
}

TEST(ZKVideoSpeedExportSession, CarriesTheFewestChannelsOrNoAudioAtAll)
{
    // Track 0 has six channels (its first at 220 Hz), track 1 two (its first at 440 Hz).
    std::string source = toneClip("two-tracks.mp4", 1, { 6, 2 });
    // Output settings ask for stereo in any case, so the channel count alone would not show which
    // track was read; the 440 Hz tone checked below does.
    std::string destination = test::temporaryPath("fewest.mp4");
    auto session = makeSession(destination, 2.0f);
    auto outcome = start(*session, source);
    waitFor(outcome);
    ASSERT_EQ(outcome->successes, 1);
    auto info = test::inspect(destination);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams[1].channels, 2);
    EXPECT_NEAR(test::dominantFrequency(test::readSound(Asset::createWithURL(destination))), 440, 440 * 0.02);

    // Audio off: no audio settings needed and no audio stream.
    std::string silent = test::temporaryPath("silent.mp4");
    auto off = makeSession(silent, 2.0f);
    off->audioTrackDisabled = true;
    // With audio on, missing audio settings are a parameter error. Taking them away here shows
    // that the disabled track is not checked for them.
    off->audioOutputSettings.reset();
    auto offOutcome = start(*off, source);
    waitFor(offOutcome);
    ASSERT_EQ(offOutcome->successes, 1);
    auto offInfo = test::inspect(silent);
    ASSERT_EQ(offInfo.streams.size(), 1u);
    EXPECT_EQ(offInfo.streams[0].type, AVMEDIA_TYPE_VIDEO);

    // A source without sound while audio is on: no audio stream either.
    test::ClipSpec mute;
    // No audio channels are given, so the clip has a picture only. The session still has audio
    // enabled and must succeed rather than fail for want of a track.
    mute.seconds = 1;
    std::string muteSource = test::makeClip("mute.mp4", mute);
    std::string muteOut = test::temporaryPath("mute-out.mp4");
    auto muteSession = makeSession(muteOut, 2.0f);
    auto muteOutcome = start(*muteSession, muteSource);
    waitFor(muteOutcome);
    ASSERT_EQ(muteOutcome->successes, 1) << (muteOutcome->failures.empty() ? "" : muteOutcome->failures[0].toString());
    EXPECT_EQ(test::inspect(muteOut).streams.size(), 1u);
}

// Each case starts from a session that would work and damages a single setting, so the error can
// come from nothing else.
TEST(ZKVideoSpeedExportSession, ParameterErrorsFailBeforeTheStartReturns)
{
    std::string source = toneClip("params.mp4", 1);
    struct Case {
        const char* name;
        std::function<void(ZKVideoSpeedExportSession&)> spoil;
    };
    // NaN and infinity need cases of their own: NaN compares false with everything, and infinity
    // passes a plain "greater than 0" test. A height of 0.5 is above 0 but holds no whole pixel.
    const Case cases[] = {
        { "speed 0", [](auto& s) { s.speedValue = 0; } },
        { "speed -1", [](auto& s) { s.speedValue = -1; } },
        { "speed NaN", [](auto& s) { s.speedValue = std::nanf(""); } },
        { "speed infinite", [](auto& s) { s.speedValue = INFINITY; } },
        { "no video settings", [](auto& s) { s.videoOutputSettings.reset(); } },
        { "no audio settings", [](auto& s) { s.audioOutputSettings.reset(); } },
        { "no output URL", [](auto& s) { s.outputURL.clear(); } },
        { "no file type", [](auto& s) { s.outputFileType.clear(); } },
        { "width 0", [](auto& s) { s.videoOutputSettings->width = 0; } },
        { "height 0.5", [](auto& s) { s.videoOutputSettings->height = 0.5; } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string destination = test::temporaryPath("param" + std::to_string(index++) + ".mp4");
        auto session = makeSession(destination, 2.0f);
        // Must come between makeSession and start, since the parameters are checked inside the
        // start call.
        c.spoil(*session);
        auto outcome = start(*session, source);
        // Synchronously, on this thread, before any main-loop turn.
        ASSERT_EQ(outcome->failures.size(), 1u);
        EXPECT_EQ(outcome->failures[0].domain, "Haskelmoor");
        EXPECT_EQ(outcome->failures[0].code, -1);
        EXPECT_EQ(outcome->failures[0].localizedDescription(), "Parameter error");
        // Gives a wrongly queued second callback the chance to arrive before the calls are
        // counted.
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(outcome->calls(), 1);
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
    auto noSource = makeSession(test::temporaryPath("nosource.mp4"), 1.0f);
    // An empty source path is an argument and not a setting, so it is tested apart from the table;
    // it must fail just as synchronously.
    auto outcome = start(*noSource, "");
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->failures[0].code, -1);
}

TEST(ZKVideoSpeedExportSession, FailuresReportTheCauseAndLeaveNoFile)
{
    // An audio-only file has no video track.
    test::ClipSpec audioOnly;
    audioOnly.video = false;
    audioOnly.audioChannels = { 2 };
    audioOnly.fileType = kFileTypeAppleM4A;
    // The file opens properly and has sound, so the export fails for the missing video track and
    // not for an unreadable source.
    std::string sound = test::makeClip("sound.m4a", audioOnly);
    std::string out1 = test::temporaryPath("out1.mp4");
    auto s1 = makeSession(out1, 2.0f);
    auto o1 = start(*s1, sound);
    waitFor(o1);
    ASSERT_EQ(o1->failures.size(), 1u);
    EXPECT_EQ(o1->failures[0].domain, "Haskelmoor");
    EXPECT_EQ(o1->failures[0].code, -3);
    // The message ends with the source path as it was passed in.
    EXPECT_EQ(o1->failures[0].localizedDescription(), "The video file has no video track: " + sound);
    EXPECT_FALSE(std::filesystem::exists(out1));

    // A picture file is a video track of one frame: nothing to speed up.
    std::string photo = test::temporaryPath("photo.jpg");
    {
        // 64 × 36 pixels of 4 bytes each, all of one shade; the picture's content does not matter
        // here.
        std::vector<uint8_t> pixels(size_t(64) * 36 * 4, 180);
        auto jpeg = Image::fromPixels(64, 36, pixels.data(), 64 * 4).releaseValue()->jpegData(0.9).releaseValue();
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    std::string outPhoto = test::temporaryPath("photo.mp4");
    // The session is a temporary that dies at the end of this statement, unless the run itself
    // keeps it alive. The result still has to arrive.
    auto still = start(*makeSession(outPhoto, 2.0f), photo);
    waitFor(still);
    ASSERT_EQ(still->failures.size(), 1u);
    EXPECT_EQ(still->failures[0].code, -4);
    EXPECT_EQ(still->failures[0].localizedDescription(), "The file is a still picture, not a video: " + photo);
    EXPECT_FALSE(std::filesystem::exists(outPhoto));

    // A file cut short fails with the reader's error (its index at the front, so it opens).
    std::string whole = [] {
        test::ClipSpec spec;
        spec.seconds = 3;
        spec.audioChannels = { 2 };
        spec.optimizeForNetworkUse = true;
        return test::makeClip("whole.mp4", spec);
    }();
    std::string truncated = test::temporaryPath("truncated.mp4");
    {
        std::ifstream in(whole, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(truncated, std::ios::binary);
        // Half the bytes keep the index at the front and lose the later part of the media data.
        // The export therefore starts normally and hits the error while reading.
        out.write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    std::string out2 = test::temporaryPath("out2.mp4");
    auto s2 = makeSession(out2, 2.0f);
    auto o2 = start(*s2, truncated);
    waitFor(o2);
    ASSERT_EQ(o2->failures.size(), 1u);
    // The reader's own domain and code must come through, not be replaced by the session's domain
    // as in the two cases above.
    EXPECT_EQ(o2->failures[0].domain, kMediaErrorDomain) << o2->failures[0].toString();
    EXPECT_EQ(o2->failures[0].code, kMediaErrorDecodeFailed) << o2->failures[0].toString();
    EXPECT_EQ(o2->successes, 0);
    EXPECT_FALSE(std::filesystem::exists(out2));
    // The path must also be given up by the writer: a missing file alone would not show that.
    EXPECT_FALSE(test::isBeingWritten(out2));

    // An existing output fails with the writer's error and is left as it was.
    std::string taken = test::temporaryPath("taken.mp4");
    {
        std::ofstream out(taken);
        out << "mine";
    }
    auto s3 = makeSession(taken, 2.0f);
    // Reads the complete clip, not the truncated one, so the occupied destination is the only
    // thing that can go wrong.
    auto o3 = start(*s3, whole);
    waitFor(o3);
    ASSERT_EQ(o3->failures.size(), 1u);
    EXPECT_EQ(o3->failures[0].domain, kMediaErrorDomain);
    EXPECT_EQ(o3->failures[0].code, kMediaErrorFileAlreadyExists);
    std::ifstream in(taken);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cleanup after a failure must not delete or empty a file that the run did not create.
    EXPECT_EQ(content, "mine");
}

TEST(ZKVideoSpeedExportSession, CancelEndsOnlyThroughTheCancelBlockAndLeavesNoFile)
{
    std::string source = toneClip("long.mp4", 10);
    // Mid-run, from the progress block; the screen lets go of the session at once.
    std::string destination = test::temporaryPath("cancelled.mp4");
    // At half speed the 10 s source makes 20 s of output, so plenty of work is left when the first
    // progress report cancels the run.
    auto session = makeSession(destination, 0.5f);
    // The progress block must not own the session: a strong pointer in it could keep the session
    // alive and spoil the check that it is let go at the end.
    std::weak_ptr<ZKVideoSpeedExportSession> weak = session;
    bool cancelled = false;
    auto outcome = start(*session, source, [&](float) {
        // Reports may still arrive after the first one; cancelExport is called once only.
        if (cancelled)
            return;
        cancelled = true;
        if (auto strong = weak.lock())
            strong->cancelExport();
    });
    // From here on the run alone keeps the session alive. The block's weak.lock() succeeds only
    // because it does.
    session.reset();
    waitFor(outcome);
    EXPECT_EQ(outcome->cancels, 1);
    EXPECT_EQ(outcome->successes, 0);
    EXPECT_TRUE(outcome->failures.empty());
    EXPECT_TRUE(outcome->allOnMain);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_FALSE(test::isBeingWritten(destination));
    // Waits instead of checking at once, as the last reference may be dropped a little after the
    // cancel block has run.
    EXPECT_TRUE(test::runMainUntil([&] { return weak.expired(); })) << "the run lets the session go after its end";

    // Before the run has reached its pumps.
    std::string early = test::temporaryPath("early.mp4");
    auto second = makeSession(early, 2.0f);
    auto secondOutcome = start(*second, source);
    // Called before this thread has turned the main loop again, so the cancel request can overtake
    // the setup. It must be remembered and still end in a single cancel callback.
    second->cancelExport();
    waitFor(secondOutcome);
    EXPECT_EQ(secondOutcome->cancels, 1);
    EXPECT_EQ(secondOutcome->calls(), 1);
    EXPECT_FALSE(std::filesystem::exists(early));
}
