/*
 * Tests the export session from end to end with clips generated on the spot. A clip description is
 * painted and written to a temporary folder, a session exports it, and the result is read back as
 * decoded pixels and audio samples. Cases cover rotation and fitting, frame rate, audio track
 * choice, progress, failures, cancelling, dropping a running session and a delegate that draws the
 * frames. The completion block is the meeting point: tests run the main loop until it has been
 * called, then look at status, error and files. Delegates that record or block let a test act at a
 * known moment in the export.
 */
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/MediaError.h"
#include "platform/media/tests/MediaFixtures.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace tov;
using Session = ZKOSKRAVAssetExportCataSession;

namespace {

// MARK: - Clips made with the media layer's writer

struct AudioTrackSpec {
    int channels { 2 };
    // Peak of the track's tones; 0 writes silence.
    float amplitude { 0.3f };
};

// The defaults describe one second of 160 by 90 video at 30 frames per second, upright and silent;
// a test changes just the fields it is about.
struct Clip {
    int width { 160 };
    int height { 90 };
    double seconds { 1 };
    MediaTime frameDuration { MediaTime::make(1, 30) };
    bool video { true };
    AffineTransform transform;
    // One entry per audio track, in the order in which the tracks are written.
    std::vector<AudioTrackSpec> audio;
    // Puts the file's index first, so a cut-off file still opens.
    bool indexFirst { false };
};

// The marker in the top-left corner of every stored picture: pure red, about a
// sixth of the shorter side. The rest is a bright moving gradient, never black.
int markerSize(const Clip& clip) { return std::max(4, std::min(clip.width, clip.height) / 6) & ~1; }

// The rest of the picture is a bright moving gradient, never black, so black bands
// the session adds stand out.
void paintPicture(const Clip& clip, PixelBuffer& buffer, int index)
{
    int marker = markerSize(clip);
    for (int plane = 0; plane < 3; ++plane) {
        // Planes 1 and 2 hold chroma at half the width and height, so the marker is kept even to
        // halve cleanly. For 160 by 90 it is 90 / 6 = 15, rounded down to 14, or 7 chroma samples.
        int w = plane ? clip.width / 2 : clip.width;
        int h = plane ? clip.height / 2 : clip.height;
        int m = plane ? marker / 2 : marker;
        uint8_t* base = buffer.baseAddressOfPlane(plane);
        size_t stride = buffer.bytesPerRowOfPlane(plane);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Brightness stays between 110 and 209 and the chroma sits at the neutral 128, so
                // the background decodes as grey: never close to red, and far from the black of
                // added bands.
                int value;
                if (x < m && y < m)
                    value = plane == 0 ? 81 : (plane == 1 ? 90 : 240); // BT.709-ish red
                else
                    value = plane == 0 ? 110 + (x + y + index * 3) % 100 : 128;
                base[y * stride + x] = uint8_t(value);
            }
        }
    }
}

// Written by the media tests' clip writer, with this file's own picture.
std::string writeClip(const std::string& path, const Clip& clip)
{
    test::ClipSpec spec;
    spec.width = clip.width;
    spec.height = clip.height;
    spec.seconds = clip.seconds;
    spec.frameDuration = clip.frameDuration;
    spec.video = clip.video;
    spec.transform = clip.transform;
    spec.bitRate = 400000;
    spec.color = VideoColorProperties { kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 };
    // The clip is captured by value, so the painter does not depend on the caller's object staying
    // alive.
    spec.paint = [clip](PixelBuffer& buffer, int index) { paintPicture(clip, buffer, index); };
    // Channels and amplitudes travel in two parallel lists, so both must grow together to keep
    // each track's values at the same index.
    for (const auto& track : clip.audio) {
        spec.audioChannels.push_back(track.channels);
        spec.audioAmplitudes.push_back(track.amplitude);
    }
    spec.optimizeForNetworkUse = clip.indexFirst;
    test::makeClipAt(path, spec);
    return path;
}

// MARK: - Reading results back

std::shared_ptr<AssetTrack> firstTrack(const std::string& path, MediaType type)
{
    // Opens the file anew on each call, and gives null when it has no track of that type.
    auto tracks = Asset::createWithURL(path)->tracksWithMediaType(type);
    return tracks.empty() ? nullptr : tracks.front();
}

// Every decoded frame of the first video track, as 32-bit BGRA.
std::vector<std::shared_ptr<SampleBuffer>> readVideoFrames(const std::string& path)
{
    std::vector<std::shared_ptr<SampleBuffer>> frames;
    auto asset = Asset::createWithURL(path);
    auto reader = AssetReader::create(asset).releaseValue();
    PixelBufferAttributes bgra;
    bgra.pixelFormat = PixelFormat::BGRA32;
    // Takes the first video track without a check, so the file must contain one. Asking for BGRA
    // gives a single packed plane that pixelAt can index directly.
    auto output = AssetReaderTrackOutput::create(asset->tracksWithMediaType(MediaType::Video).front(), std::nullopt, bgra);
    reader->addOutput(output);
    EXPECT_TRUE(reader->startReading());
    while (true) {
        auto next = output->copyNextSampleBuffer();
        // An empty value marks the end of the track. An error ends the loop as well, so a broken
        // file shows up as missing frames in the caller's checks.
        if (next.isError() || !next.value())
            break;
        frames.push_back(next.releaseValue());
    }
    return frames;
}

// The defaults are the answer for a file without audio. The track count covers the whole file,
// while channels, frames and level describe the first track.
struct AudioSummary {
    size_t tracks { 0 };
    uint32_t channels { 0 };
    int64_t frames { 0 };
    double rms { 0 };
};

AudioSummary readAudio(const std::string& path)
{
    AudioSummary summary;
    auto asset = Asset::createWithURL(path);
    auto tracks = asset->tracksWithMediaType(MediaType::Audio);
    summary.tracks = tracks.size();
    if (tracks.empty())
        return summary;
    summary.channels = tracks.front()->formatDescriptions.front().streamDescription->channelsPerFrame;
    auto reader = AssetReader::create(asset).releaseValue();
    auto output = AssetReaderTrackOutput::create(tracks.front(), AudioOutputSettings {});
    reader->addOutput(output);
    EXPECT_TRUE(reader->startReading());
    double sum = 0;
    int64_t values = 0;
    while (true) {
        auto next = output->copyNextSampleBuffer();
        if (next.isError() || !next.value())
            break;
        const auto& sample = next.value();
        auto description = sample->audioStreamDescription();
        // The samples are read as interleaved floats, which relies on the default output settings
        // passed to the track output above.
        const float* data = reinterpret_cast<const float*>(sample->audioData());
        int64_t count = sample->numSamples() * description.channelsPerFrame;
        for (int64_t i = 0; i < count; ++i)
            sum += double(data[i]) * data[i];
        // The level is averaged over single values and the length is counted in frames: 44100
        // stereo frames are 88200 values.
        values += count;
        summary.frames += sample->numSamples();
    }
    // A track that yielded no samples reports a level of 0 instead of dividing by zero.
    summary.rms = values ? std::sqrt(sum / double(values)) : 0;
    return summary;
}

struct Pixel {
    int b, g, r;
};

// Expects a packed 4-byte buffer and coordinates inside it; nothing is checked here. Alpha is
// dropped.
Pixel pixelAt(const PixelBuffer& buffer, int x, int y)
{
    const uint8_t* p = buffer.baseAddressOfPlane(0) + y * buffer.bytesPerRowOfPlane(0) + x * 4;
    return { p[0], p[1], p[2] };
}

// The limits are wide because encoding and colour conversion shift the values. Grey cannot pass,
// since its three channels are about equal.
bool isRed(Pixel p) { return p.r > 150 && p.g < 90 && p.b < 90; }

// Averages the three channels over a whole row. A black band comes out near 0 and the painted
// background far higher, so the tests treat below 20 as black and above 60 as picture.
double rowBrightness(const PixelBuffer& buffer, int y)
{
    double sum = 0;
    for (int x = 0; x < buffer.width(); ++x) {
        Pixel p = pixelAt(buffer, x, y);
        sum += (p.r + p.g + p.b) / 3.0;
    }
    return sum / buffer.width();
}

// MARK: - Fixture

VideoOutputSettings h264Settings(double width, double height)
{
    VideoOutputSettings settings;
    settings.codec = kVideoCodecTypeH264;
    settings.width = width;
    settings.height = height;
    settings.compressionProperties.averageBitRate = 300000;
    settings.compressionProperties.profileLevel = kProfileLevelH264BaselineAutoLevel;
    return settings;
}

AudioOutputSettings aacSettings(int channels)
{
    AudioOutputSettings settings;
    settings.formatID = kAudioFormatMPEG4AAC;
    settings.numberOfChannels = channels;
    settings.sampleRate = 44100;
    settings.encoderBitRate = 128000;
    // Any count other than 6 gets the stereo layout, and the layout has to agree with the channel
    // count, so pass 2 or 6.
    settings.channelLayout = AudioChannelLayout { channels == 6 ? kAudioChannelLayoutTagMPEG_5_1_D : kAudioChannelLayoutTagStereo, 0, 0 };
    return settings;
}

// Records what the session tells its delegate.
class RecordingDelegate : public ZKOSKRAVAssetExportSessionCataDelegate {
public:
    void exportSessionWithProgress(const std::shared_ptr<Session>& session, float progress) override
    {
        {
            // The inner scope gives the mutex back before a cancel is requested, so nothing that
            // the cancel sets off can meet a lock still held here.
            std::lock_guard lock(mutex);
            progresses.push_back(progress);
        }
        if (cancelAtProgressCall && int(progresses.size()) == cancelAtProgressCall)
            session->cancelExport();
    }
    std::vector<float> recorded()
    {
        std::lock_guard lock(mutex);
        return progresses;
    }
    // 0 never cancels; a value of 5 cancels from inside the fifth progress call, which is a
    // repeatable point in the middle of the export.
    int cancelAtProgressCall { 0 };

private:
    std::mutex mutex;
    std::vector<float> progresses;
};

// Each test gets an empty folder of its own. Tests that count directory entries to find leftover
// files depend on that.
class ExportSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tov-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed removal cannot turn a passed
        // test into a failure. Setting TOV_KEEP_FIXTURES leaves the clips in place for inspection.
        std::error_code ignored;
        if (!getenv("TOV_KEEP_FIXTURES"))
            std::filesystem::remove_all(m_folder, ignored);
    }

    // An empty name gives the folder itself, which is how the tests list its contents.
    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    std::string clip(const std::string& name, const Clip& spec) { return writeClip(path(name), spec); }

    // Fills in just the file type and the destination. The caller still has to add the video or
    // audio settings its case needs, and the output file does not exist yet.
    std::shared_ptr<Session> makeSession(const std::string& source, const std::string& outputName)
    {
        auto session = Session::exportSessionWithAsset(Asset::createWithURL(source));
        session->outputFileType = kFileTypeMPEG4;
        session->outputURL = path(outputName);
        return session;
    }

    // Shared between the test and the completion block, which may run on another thread. A status
    // of -1 means that the block ran without finding its session, or has not run.
    struct Ended {
        std::atomic<int> calls { 0 };
        std::atomic<int64_t> statusInBlock { -1 };
    };

    // Starts the export and runs the main loop until its block has run.
    std::shared_ptr<Ended> exportAndWait(const std::shared_ptr<Session>& session)
    {
        auto ended = std::make_shared<Ended>();
        // The weak reference keeps the block from holding the very session that stores it. The
        // count is raised last, so a waiter that sees it also sees the status.
        session->exportAsynchronouslyWithCompletionHandler([ended, weak = std::weak_ptr<Session>(session)] {
            if (auto strong = weak.lock())
                ended->statusInBlock = strong->status();
            ++ended->calls;
        });
        // An export that does not end in time is recorded as a failure and the function still
        // returns, with a count of 0 and a status of -1. The shared pointer keeps the counters
        // alive should the block run later.
        EXPECT_TRUE(test::runMainUntil([&] { return ended->calls.load() > 0; }, 60));
        return ended;
    }

    std::string m_folder;
};

} // namespace

// MARK: - Default composition

TEST_F(ExportSessionTest, QuarterTurnedSourcesComeOutUprightWithTheMarkerInTheTurnedCorner)
{
    const int w = 160, h = 90;
    // A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty. The corner (0, 0) thus lands on
    // (tx, ty): (90, 0) is top right for 90 degrees, (160, 90) bottom right for 180 and (0, 160)
    // bottom left for 270.
    struct Case {
        int degrees;
        AffineTransform transform;
        bool swapped;
        // Where the stored top-left marker lands once the picture is upright.
        bool right, bottom;
    } cases[] = {
        { 90, AffineTransform::make(0, 1, -1, 0, h, 0), true, true, false },
        { 180, AffineTransform::make(-1, 0, 0, -1, w, h), false, true, true },
        { 270, AffineTransform::make(0, -1, 1, 0, 0, w), true, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        Clip spec;
        spec.seconds = 0.2;
        spec.transform = c.transform;
        std::string source = clip("turned" + std::to_string(c.degrees) + ".mp4", spec);
        auto session = makeSession(source, "upright" + std::to_string(c.degrees) + ".mp4");
        int outW = c.swapped ? h : w, outH = c.swapped ? w : h;
        session->videoSettings = h264Settings(outW, outH);

        // The composition can be built and inspected without starting the export, so its geometry
        // is checked apart from the encoded result.
        auto composition = session->buildDefaultVideoComposition();
        ASSERT_FALSE(composition.isError());
        EXPECT_EQ(composition->renderSize, (Size { double(outW), double(outH) }));
        EXPECT_EQ(composition->frameDuration, MediaTime::make(1, 30));

        auto ended = exportAndWait(session);
        // The streamed message is evaluated only when the assertion fails, so the error is not
        // dereferenced after a successful export.
        ASSERT_EQ(ended->statusInBlock.load(), Session::StatusCompleted) << session->error()->toString();
        auto track = firstTrack(session->outputURL, MediaType::Video);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->naturalSize, (Size { double(outW), double(outH) }));
        // The turn has been drawn into the pixels. If the track kept its transform as well, a
        // player would turn the picture a second time.
        EXPECT_TRUE(track->preferredTransform.isIdentity());
        auto frames = readVideoFrames(session->outputURL);
        ASSERT_FALSE(frames.empty());
        const PixelBuffer& picture = *frames.front()->imageBuffer();
        // Aims at the middle of the marker. With a marker of 14 the inset is 7, so the 90 degree
        // case samples x = 90 - 1 - 7 = 82 and y = 7.
        int inset = markerSize(spec) / 2;
        int x = c.right ? outW - 1 - inset : inset;
        int y = c.bottom ? outH - 1 - inset : inset;
        EXPECT_TRUE(isRed(pixelAt(picture, x, y)));
        // ...and only there.
        EXPECT_FALSE(isRed(pixelAt(picture, outW - 1 - x, y)));
        EXPECT_FALSE(isRed(pixelAt(picture, x, outH - 1 - y)));
    }
}

TEST_F(ExportSessionTest, UprightSourcesAreFittedWithBlackBandsOnlyWhereTheAspectRatioDiffers)
{
    Clip spec;
    spec.width = 192;
    spec.height = 108;
    spec.seconds = 0.2;
    std::string source = clip("wide.mp4", spec);

    // Square target: the picture is 72 rows high, centred, with 28 black rows above and below.
    auto square = makeSession(source, "square.mp4");
    square->videoSettings = h264Settings(128, 128);
    auto fit = square->buildDefaultVideoComposition();
    ASSERT_FALSE(fit.isError());
    // The composition keeps the source's size, and the frame is stretched to the 128 by 128 target
    // afterwards. The transform has to allow for that stretch.
    EXPECT_EQ(fit->renderSize, (Size { 192, 108 }));
    // In the target the picture is 128 by 72, so d = 72 / 128 = 0.5625. The 28 row band is
    // measured in the composition's 108 rows, which gives ty = 28 * 108 / 128 = 23.625. The width
    // is filled, so a stays 1.
    AffineTransform t = fit->instructions.at(0).layerInstructions.at(0).transformAtTime(MediaTime::zero());
    EXPECT_NEAR(t.a, 1, 1e-6);
    EXPECT_NEAR(t.d, 0.5625, 1e-6);
    EXPECT_NEAR(t.tx, 0, 1e-4);
    EXPECT_NEAR(t.ty, 23.625, 1e-4);

    ASSERT_EQ(exportAndWait(square)->statusInBlock.load(), Session::StatusCompleted);
    auto frames = readVideoFrames(square->outputURL);
    ASSERT_FALSE(frames.empty());
    const PixelBuffer& banded = *frames.front()->imageBuffer();
    ASSERT_EQ(banded.height(), 128);
    // Counts dark rows inwards from each edge. The bound of 128 keeps the loops inside the picture
    // even if it is entirely black.
    int blackTop = 0, blackBottom = 0;
    while (blackTop < 128 && rowBrightness(banded, blackTop) < 20)
        ++blackTop;
    while (blackBottom < 128 && rowBrightness(banded, 127 - blackBottom) < 20)
        ++blackBottom;
    // One row of tolerance, because scaling and encoding can blend the row where band and picture
    // meet.
    EXPECT_NEAR(blackTop, 28, 1);
    EXPECT_NEAR(blackBottom, 28, 1);
    // The picture covers rows 28 to 99; two rows at each end are left out since they may be
    // blended with the band.
    for (int y = 30; y < 98; ++y)
        ASSERT_GT(rowBrightness(banded, y), 60) << "row " << y;

    // Same aspect ratio: no bands, the transform is the identity.
    auto same = makeSession(source, "same.mp4");
    same->videoSettings = h264Settings(128, 72);
    auto plain = same->buildDefaultVideoComposition();
    ASSERT_FALSE(plain.isError());
    EXPECT_TRUE(plain->instructions.at(0).layerInstructions.at(0).transformAtTime(MediaTime::zero()).isIdentity());
    ASSERT_EQ(exportAndWait(same)->statusInBlock.load(), Session::StatusCompleted);
    auto unbanded = readVideoFrames(same->outputURL);
    ASSERT_FALSE(unbanded.empty());
    // The two outermost rows at the top and bottom of the 72 row result, where a band would show
    // first.
    for (int y : { 0, 1, 70, 71 })
        EXPECT_GT(rowBrightness(*unbanded.front()->imageBuffer(), y), 60) << "row " << y;
}

TEST_F(ExportSessionTest, FrameDurationIsTheWholeOutputRateWithVideoSettingsElseTheSourceRate)
{
    Clip spec;
    spec.width = 64;
    spec.height = 36;
    spec.seconds = 0.3;
    // 1001/30000 of a second per frame is about 29.97 frames per second, a rate that is not whole,
    // so rounding and truncation give different results.
    spec.frameDuration = MediaTime::make(1001, 30000);
    auto session = makeSession(clip("ntsc.mp4", spec), "unused.mp4");
    ASSERT_NEAR(firstTrack(session->asset()->path(), MediaType::Video)->nominalFrameRate, 29.97, 0.01);

    // With video settings the output rate decides, whole frames per second only.
    struct Case {
        float outputFrameRate;
        MediaTime expected;
    } withSettings[] = {
        { 0, MediaTime::make(1, 30) },
        { 24.5f, MediaTime::make(1, 24) },
    };
    // An output rate of 0 falls back to 30, and 24.5 is cut to 24. The source's 29.97 plays no
    // part while video settings are present.
    session->videoSettings = h264Settings(64, 36);
    for (const auto& c : withSettings) {
        SCOPED_TRACE(c.outputFrameRate);
        session->outputFrameRate = c.outputFrameRate;
        auto composition = session->buildDefaultVideoComposition();
        ASSERT_FALSE(composition.isError());
        EXPECT_EQ(composition->frameDuration, c.expected) << composition->frameDuration.toString();
    }

    // Without them the source's nominal rate does, whatever the output rate says.
    // An upright source cannot be fitted without a target size, so a turned one
    // (which needs none) shows the rule.
    session->videoSettings.reset();
    EXPECT_TRUE(session->buildDefaultVideoComposition().isError());
    // A half turn of the 64 by 36 picture: (0, 0) moves to (64, 36), so the turned picture still
    // covers the same area.
    spec.transform = AffineTransform::make(-1, 0, 0, -1, 64, 36);
    auto turned = makeSession(clip("ntsc-turned.mp4", spec), "unused.mp4");
    for (float outputRate : { 0.f, 60.f }) {
        SCOPED_TRACE(outputRate);
        turned->outputFrameRate = outputRate;
        auto composition = turned->buildDefaultVideoComposition();
        ASSERT_FALSE(composition.isError());
        // 29.97 is truncated to 29, not rounded to 30, and an output rate of 60 does not change
        // that.
        EXPECT_EQ(composition->frameDuration, MediaTime::make(1, 29)) << composition->frameDuration.toString();
    }
}

TEST(ExportSessionRules, OrientationOfTheFourQuarterTurnsAndOfOtherMatrices)
{
    struct Case {
        AffineTransform transform;
        int degrees;
        int orientation;
    } cases[] = {
        { AffineTransform::make(0, 1, -1, 0, 90, 0), 90, 0 },
        { AffineTransform::make(-1, 0, 0, -1, 160, 90), 180, 1 },
        { AffineTransform::make(0, -1, 1, 0, 0, 160), 270, 2 },
        { AffineTransform::identity(), 0, 3 },
        // A mirror is no rotation, yet its first column reads as a quarter turn.
        { AffineTransform::make(0, 1, 1, 0, 0, 0), 0, 0 },
        { AffineTransform::makeRotation(M_PI / 4), 0, 99 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transform.toString());
        // The orientation is read from the track's own fields, so a track built by hand is enough
        // and no file is needed.
        auto track = std::make_shared<AssetTrack>();
        track->mediaType = MediaType::Video;
        track->naturalSize = { 160, 90 };
        track->preferredTransform = c.transform;
        EXPECT_EQ(Session::videoOrientationWithCompressVideoAssetTrack(track), c.orientation);
    }
    // A missing track is accepted: the orientation is 99, the same answer as for the 45 degree
    // matrix, and the final transform is the identity.
    EXPECT_EQ(Session::videoOrientationWithCompressVideoAssetTrack(nullptr), 99);
    EXPECT_TRUE(Session::finalTransformForCompressVideoAssetTrack(nullptr).isIdentity());
}

// MARK: - Audio

TEST(ExportSessionRules, AudioTrackChoiceTakesTheFirstTrackWithFewestChannels)
{
    struct Case {
        const char* name;
        // 0: the track has no stream description.
        std::vector<int> channels;
        // An index into the list, empty when the list is. A track without a stream description
        // loses to a described one, as in { 0, 2 }, but the first is still chosen when none has
        // one.
        std::optional<size_t> expected;
    } cases[] = {
        { "2, 1", { 2, 1 }, 1 },
        { "2, 2", { 2, 2 }, 0 },
        { "none, 2", { 0, 2 }, 1 },
        { "6, 2, 1, 1", { 6, 2, 1, 1 }, 2 },
        { "none, none", { 0, 0 }, 0 },
        { "no tracks", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<AssetTrack>> tracks;
        for (int channels : c.channels) {
            auto track = std::make_shared<AssetTrack>();
            track->mediaType = MediaType::Audio;
            FormatDescription description;
            description.mediaType = MediaType::Audio;
            // Leaves the stream description unset for a 0 entry, which is different from a
            // description that states zero channels.
            if (channels) {
                description.streamDescription = AudioStreamBasicDescription {};
                description.streamDescription->channelsPerFrame = uint32_t(channels);
            }
            track->formatDescriptions.push_back(description);
            tracks.push_back(track);
        }
        EXPECT_EQ(Session::audioTrackIndexWithFewestChannels(tracks), c.expected);
    }
}

TEST_F(ExportSessionTest, AudioOnlyExportsCarryTheFewestChannelTrackOrMixEverythingWhenSpatialAudioIsKept)
{
    // A loud stereo track and a silent mono track: which one was carried shows in the level.
    Clip spec;
    spec.video = false;
    spec.audio = { { 2, 0.5f }, { 1, 0.0f } };
    std::string source = clip("two-tracks.mp4", spec);

    auto delegate = std::make_shared<RecordingDelegate>();
    auto single = makeSession(source, "single.mp4");
    single->audioSettings = aacSettings(2);
    single->delegate = delegate;
    ASSERT_EQ(exportAndWait(single)->statusInBlock.load(), Session::StatusCompleted) << single->error()->toString();
    // Progress follows video samples, so an export without video stays at 0 and its delegate hears
    // nothing, even though it completes.
    EXPECT_EQ(single->progress(), 0.f);
    EXPECT_TRUE(delegate->recorded().empty());
    AudioSummary carried = readAudio(single->outputURL);
    EXPECT_EQ(carried.tracks, 1u);
    // The carried source track is mono; the two channels come from the output settings.
    EXPECT_EQ(carried.channels, 2u);
    // One second at 44100 Hz. The tolerance of 2048 frames is two AAC packets of 1024, room for
    // the padding an encoder adds at the ends.
    EXPECT_NEAR(double(carried.frames), 44100, 2048);
    EXPECT_LT(carried.rms, 0.01) << "the loud stereo track was carried instead of the mono one";

    auto spatial = makeSession(source, "spatial.mp4");
    spatial->audioSettings = aacSettings(6);
    // With this flag the tracks are mixed instead of one being picked, so the loud stereo track
    // must be audible in the six channel result.
    spatial->keepSpatialAudio = true;
    ASSERT_EQ(exportAndWait(spatial)->statusInBlock.load(), Session::StatusCompleted) << spatial->error()->toString();
    AudioSummary mixed = readAudio(spatial->outputURL);
    EXPECT_EQ(mixed.tracks, 1u);
    EXPECT_EQ(mixed.channels, 6u);
    EXPECT_GT(mixed.rms, 0.05);
    EXPECT_EQ(spatial->progress(), 0.f);
}

// MARK: - Progress

TEST(ExportSessionRules, ProgressIsTheShareOfTheRangeAlreadyRead)
{
    struct Case {
        double secondsFromStart;
        double rangeSeconds;
        float expected;
    } cases[] = {
        { 3, 10, 0.3f }, // a sample at 8 s in a 10 s range from 5 s
        { 0, 10, 0.f },
        { 0, 0, 1.f }, // an empty range is done at its first sample
        { 2.5, 20, 0.125f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsFromStart);
        // A timescale of 600 holds the times exactly: 2.5 s is 1500/600, and 2.5 / 20 = 0.125. The
        // empty range must not end in a division by zero.
        EXPECT_FLOAT_EQ(Session::progressForPresentationTime(MediaTime::makeWithSeconds(c.secondsFromStart, 600), c.rangeSeconds), c.expected);
    }
}

TEST_F(ExportSessionTest, ProgressFollowsVideoSamplesThroughTheRange)
{
    Clip spec;
    spec.width = 64;
    spec.height = 36;
    spec.seconds = 15;
    // Two frames per second over 15 s make 30 frames, of which 20 fall inside the range.
    spec.frameDuration = MediaTime::make(1, 2);
    auto session = makeSession(clip("slow.mp4", spec), "range.mp4");
    session->videoSettings = h264Settings(64, 36);
    session->outputFrameRate = 2;
    // The second argument is a duration, not an end time: the range runs from 5 s to 15 s.
    session->timeRange = TimeRange::make(MediaTime::make(5, 1), MediaTime::make(10, 1));
    auto delegate = std::make_shared<RecordingDelegate>();
    session->delegate = delegate;
    ASSERT_EQ(exportAndWait(session)->statusInBlock.load(), Session::StatusCompleted) << session->error()->toString();

    // One report per frame at 5, 5.5, ..., 14.5 s; the one at 8 s reads 0.3.
    auto progresses = delegate->recorded();
    ASSERT_EQ(progresses.size(), 20u);
    for (size_t i = 0; i < progresses.size(); ++i)
        EXPECT_FLOAT_EQ(progresses[i], float(i) * 0.05f) << "frame " << i;
    EXPECT_FLOAT_EQ(progresses[6], 0.3f);
    // The value stays at the start of the last frame, (14.5 - 5) / 10, and does not jump to 1 when
    // the export completes.
    EXPECT_FLOAT_EQ(session->progress(), 0.95f);
}

// MARK: - Failures and cancel

TEST_F(ExportSessionTest, SetUpFailuresEndAtOnceWithAnErrorAndWriteNothing)
{
    Clip videoSpec;
    videoSpec.seconds = 0.2;
    std::string video = clip("video.mp4", videoSpec);
    Clip audioSpec;
    audioSpec.video = false;
    audioSpec.audio = { { 2, 0.3f } };
    audioSpec.seconds = 0.2;
    std::string audioOnly = clip("audio.mp4", audioSpec);
    std::string garbage = path("garbage.mp4");
    std::ofstream(garbage) << "not a movie at all";

    // Each row breaks one thing in an otherwise complete set-up. An expected code of 0 means that
    // the code is not compared, and just the error domain is.
    struct Case {
        const char* name;
        std::string source;
        std::function<void(Session&)> configure;
        int64_t expectedCode;
        // Set for the case whose destination exists before the export.
        bool destinationExists;
    } cases[] = {
        { "no output URL", video, [](Session& s) { s.outputURL.clear(); }, kMediaErrorExportFailed, false },
        { "unreadable source", garbage, [](Session&) {}, 0, false },
        { "existing destination", video, [](Session&) {}, kMediaErrorFileAlreadyExists, true },
        { "nothing to carry", audioOnly, [](Session& s) { s.audioTrackDisabled = true; }, kMediaErrorExportFailed, false },
        { "no width and height", video, [](Session& s) { s.videoSettings->width = 0; }, kMediaErrorUnsupportedOutputSettings, false },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = "out" + std::to_string(index++) + ".mp4";
        // A session can be created for an unreadable source; the fault has to surface when the
        // export starts.
        auto session = makeSession(c.source, output);
        session->videoSettings = h264Settings(160, 90);
        session->audioSettings = aacSettings(2);
        if (c.destinationExists)
            std::ofstream(path(output)) << "keep me";
        // Applied after the common settings, so that a row can override or remove any of them.
        c.configure(*session);

        int calls = 0;
        // Capturing the local counter by reference works because the block runs during this call,
        // which the next line checks.
        session->exportAsynchronouslyWithCompletionHandler([&] { ++calls; });
        EXPECT_EQ(calls, 1) << "the block runs before the start call returns";
        EXPECT_EQ(session->status(), Session::StatusFailed);
        auto error = session->error();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, kMediaErrorDomain);
        if (c.expectedCode) {
            EXPECT_EQ(error->code, c.expectedCode) << error->toString();
        }
        if (c.name == std::string("no output URL")) {
            EXPECT_EQ(error->localizedDescription(), "Output URL not set");
        }
        // A file already at the destination must keep its content; in the other cases the failed
        // set-up may not create one.
        if (c.destinationExists) {
            std::ifstream kept(path(output));
            std::string content;
            std::getline(kept, content);
            EXPECT_EQ(content, "keep me");
        } else {
            EXPECT_FALSE(std::filesystem::exists(path(output)));
        }
        // Nothing is running, so a cancel changes nothing.
        session->cancelExport();
        EXPECT_EQ(session->status(), Session::StatusFailed);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ExportSessionTest, ATruncatedSourceFailsOnceWithTheReadersErrorAndLeavesNoFile)
{
    Clip spec;
    spec.seconds = 2;
    // With the index at the front, the shortened file still opens and lists its tracks. The
    // failure therefore comes while samples are being read, not during set-up.
    spec.indexFirst = true;
    spec.audio = { { 2, 0.3f } };
    std::string source = clip("cut.mp4", spec);
    std::filesystem::resize_file(source, std::filesystem::file_size(source) / 2);

    auto session = makeSession(source, "from-cut.mp4");
    session->videoSettings = h264Settings(160, 90);
    session->audioSettings = aacSettings(2);
    auto ended = exportAndWait(session);
    EXPECT_EQ(ended->statusInBlock.load(), Session::StatusFailed);
    EXPECT_EQ(session->status(), Session::StatusFailed);
    auto error = session->error();
    ASSERT_TRUE(error);
    auto readerError = session->reader()->error();
    ASSERT_TRUE(readerError);
    // The session must pass on the reader's own error instead of replacing it with a general one
    // of its own.
    EXPECT_EQ(*error, *readerError) << error->toString();
    EXPECT_FALSE(std::filesystem::exists(session->outputURL));
    // Releasing the session after its export has ended must not run the block a second time.
    session.reset();
    EXPECT_EQ(ended->calls.load(), 1);
}

TEST_F(ExportSessionTest, CancelMidExportReportsCancelledRemovesTheFileAndResetsTheSession)
{
    Clip spec;
    spec.seconds = 3;
    spec.audio = { { 2, 0.3f } };
    std::string source = clip("long.mp4", spec);
    auto session = makeSession(source, "cancelled.mp4");
    session->videoSettings = h264Settings(160, 90);
    session->audioSettings = aacSettings(2);

    // Before any export a cancel does nothing.
    session->cancelExport();
    EXPECT_EQ(session->status(), Session::StatusUnknown);

    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->cancelAtProgressCall = 5;
    session->delegate = delegate;
    auto ended = std::make_shared<Ended>();
    // This block holds the session strongly so that it can read the status directly. Inside the
    // block the status is still Cancelled; the return to Unknown comes later.
    session->exportAsynchronouslyWithCompletionHandler([ended, session] {
        ended->statusInBlock = session->status();
        ++ended->calls;
    });

    // A second start while the first runs is refused at once and changes nothing.
    int secondCalls = 0;
    // The refused start runs its own block at once, but it must not touch the error or the status
    // of the export already running.
    session->exportAsynchronouslyWithCompletionHandler([&] { ++secondCalls; });
    EXPECT_EQ(secondCalls, 1);
    EXPECT_FALSE(session->error());
    EXPECT_NE(session->status(), Session::StatusFailed);

    ASSERT_TRUE(test::runMainUntil([&] { return ended->calls.load() > 0; }, 60));
    EXPECT_EQ(ended->statusInBlock.load(), Session::StatusCancelled);
    EXPECT_FALSE(std::filesystem::exists(session->outputURL));
    // The reset follows the block on the input queue.
    ASSERT_TRUE(test::runMainUntil([&] { return session->status() == Session::StatusUnknown; }));
    EXPECT_FALSE(session->error());
    EXPECT_EQ(session->progress(), 0.f);
    EXPECT_FALSE(session->writer());
    // Neither the cancel nor the reset that follows may call the first block again.
    EXPECT_EQ(ended->calls.load(), 1);
}

namespace {

// Holds the export at its first video sample until the test opens the gate.
class GateDelegate final : public ZKOSKRAVAssetExportSessionCataDelegate {
public:
    void exportSessionWithProgress(const std::shared_ptr<Session>&, float) override
    {
        // Waiting on the condition gives the mutex back, so the test can read the call count and
        // open the gate while the export's thread is blocked here. The call is counted before the
        // wait; that count is the sign that the export has reached a frame.
        std::unique_lock lock(mutex);
        ++calls;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    int callCount()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int calls { 0 };
    // Stays true once set, so calls after the release pass straight through.
    bool open { false };
};

} // namespace

TEST_F(ExportSessionTest, ASessionReleasedMidExportStillCallsItsBlockOnceAndLeavesNoFile)
{
    // Large enough pictures that the encoder, not the reader, sets the pace, so the
    // pump call running when the session is dropped soon finds the input full.
    Clip spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 3;
    auto session = makeSession(clip("large.mp4", spec), "dropped.mp4");
    session->videoSettings = h264Settings(640, 360);
    auto gate = std::make_shared<GateDelegate>();
    session->delegate = gate;
    // Copied now, because the session is gone when the file check needs the path.
    std::string output = session->outputURL;
    // Held by the block as well as the test, so the counter outlives whichever of the two ends
    // first.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The block does not hold the session, so dropping the caller's reference ends it
    // (once the pump, which holds the session while it runs, lets go).
    session->exportAsynchronouslyWithCompletionHandler([calls] { ++*calls; });
    ASSERT_TRUE(test::runMainUntil([&] { return gate->callCount() > 0; }));
    // The reference is dropped while the gate still blocks the export inside a frame; releasing
    // the gate first would let the export run on, perhaps to its end, before the drop.
    session.reset();
    gate->release();

    ASSERT_TRUE(test::runMainUntil([&] { return calls->load() > 0; }));
    EXPECT_EQ(calls->load(), 1);
    // The pump call that held the session finishes its batch, and nothing more runs.
    EXPECT_LT(gate->callCount(), 30) << "the export went on without its session";
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(ExportSessionTest, AFileThatTakesTheOutputNameDuringTheExportIsNeverRemoved)
{
    Clip spec;
    spec.seconds = 2;
    auto session = makeSession(clip("source.mp4", spec), "contested.mp4");
    session->videoSettings = h264Settings(160, 90);
    auto gate = std::make_shared<GateDelegate>();
    session->delegate = gate;
    std::string output = session->outputURL;
    auto ended = std::make_shared<Ended>();
    session->exportAsynchronouslyWithCompletionHandler([ended, session] {
        ended->statusInBlock = session->status();
        ++ended->calls;
    });
    ASSERT_TRUE(test::runMainUntil([&] { return gate->callCount() > 0; }));
    // While the export is staged under a hidden name, someone else saves this name.
    EXPECT_FALSE(std::filesystem::exists(output));
    std::ofstream(output) << "someone else's";
    // Cancelled while the export is still held at its first frame, and the gate opened afterwards,
    // so that the export cannot finish before the cancel is made.
    session->cancelExport();
    gate->release();
    ASSERT_TRUE(test::runMainUntil([&] { return ended->calls.load() > 0; }));
    EXPECT_EQ(ended->statusInBlock.load(), Session::StatusCancelled);
    std::ifstream kept(output);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "someone else's");
    // A staging file that was left behind would be a third entry, hidden name or not, since the
    // directory iterator lists dot files too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")), std::filesystem::directory_iterator()), 2)
        << "only the source and the other file are left";
}

TEST_F(ExportSessionTest, ARangeThatStartsBeforeZeroFailsWithTheReadersErrorAndWritesNothing)
{
    Clip spec;
    spec.audio = { { 2, 0.3f } };
    auto session = makeSession(clip("source.mp4", spec), "padded.mp4");
    session->videoSettings = h264Settings(160, 90);
    session->audioSettings = aacSettings(2);
    // Once 2 s of black and then 1 s of the source, reported as success.
    session->timeRange = TimeRange::make(MediaTime::make(-2, 1), MediaTime::make(3, 1));
    auto ended = exportAndWait(session);
    EXPECT_EQ(ended->statusInBlock.load(), Session::StatusFailed);
    auto error = session->error();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kMediaErrorOperationNotAllowed) << error->toString();
    // Matches a fragment of the message, so that the rest of the wording can change freely.
    EXPECT_NE(error->localizedDescription().find("starts before"), std::string::npos) << error->toString();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")), std::filesystem::directory_iterator()), 1)
        << "nothing but the source, not even a staging file";
}

// MARK: - Render hook

namespace {

// Paints every output frame green and checks what it is given.
class GreenPainter final : public ZKOSKRAVAssetExportSessionCataDelegate {
public:
    // Tells the session that this delegate draws the frames itself; the method below is what it
    // then calls for each one.
    bool implementsRenderFrame() const override { return true; }
    void exportSessionRenderFrameWithPresentationTimeToBuffer(const std::shared_ptr<Session>&, const std::shared_ptr<PixelBuffer>& source,
        MediaTime presentationTime, const std::shared_ptr<PixelBuffer>& destination) override
    {
        EXPECT_TRUE(source);
        EXPECT_EQ(destination->pixelFormat(), PixelFormat::BGRA32);
        EXPECT_EQ(destination->width(), 160);
        EXPECT_EQ(destination->height(), 90);
        for (int y = 0; y < destination->height(); ++y) {
            // Each row is found through the buffer's own stride, which may be larger than 160 * 4
            // bytes when rows are padded.
            uint8_t* row = destination->baseAddressOfPlane(0) + y * destination->bytesPerRowOfPlane(0);
            for (int x = 0; x < destination->width(); ++x) {
                row[x * 4 + 0] = 0;
                row[x * 4 + 1] = 255;
                row[x * 4 + 2] = 0;
                row[x * 4 + 3] = 255;
            }
        }
        times.push_back(presentationTime);
    }
    // Input queue only, read after the export.
    std::vector<MediaTime> times;
};

} // namespace

TEST_F(ExportSessionTest, TheRenderHookDrawsEveryFrameAtTimesFromTheRangeStart)
{
    Clip spec;
    spec.audio = { { 2, 0.3f } };
    std::string source = clip("plain.mp4", spec);
    auto session = makeSession(source, "painted.mp4");
    session->videoSettings = h264Settings(160, 90);
    session->audioSettings = aacSettings(2);
    // Audio settings are given on purpose: the flag must win over them, and the result may not
    // contain an audio track.
    session->audioTrackDisabled = true;
    // Starts at 0.5 s and lasts 0.5 s, which holds 15 frames at 30 per second.
    session->timeRange = TimeRange::make(MediaTime::make(1, 2), MediaTime::make(1, 2));
    auto painter = std::make_shared<GreenPainter>();
    session->delegate = painter;
    ASSERT_EQ(exportAndWait(session)->statusInBlock.load(), Session::StatusCompleted) << session->error()->toString();

    ASSERT_EQ(painter->times.size(), 15u);
    // Times handed to the hook count from the start of the range: the frame at 0.5 s in the source
    // arrives as 0.
    EXPECT_EQ(painter->times.front(), MediaTime::zero());
    EXPECT_EQ(readAudio(session->outputURL).tracks, 0u);
    auto frames = readVideoFrames(session->outputURL);
    ASSERT_EQ(frames.size(), 15u);
    for (const auto& frame : frames) {
        // The centre pixel is enough, since the painter fills the whole frame. The limits leave
        // room for the shift that encoding brings to pure green.
        Pixel p = pixelAt(*frame->imageBuffer(), 80, 45);
        EXPECT_TRUE(p.g > 200 && p.r < 60 && p.b < 60) << p.r << "," << p.g << "," << p.b;
    }
}
