/*
 * Reads generated clips through the asset reader and checks the samples that its track, audio mix
 * and video composition outputs deliver. The pattern is the same throughout: readerFor opens a
 * clip, outputs are created from the asset's tracks and added, a range is set if needed,
 * startReading is called, and the outputs are drained with pullAll or read one sample at a time.
 * Configuration has to be complete before startReading. The helpers reduce the samples to figures
 * that can be compared, such as loudness, frame counts and the colour of a corner marker.
 */
#include "MediaFixtures.h"

#include "platform/media/AssetReader.h"
#include "platform/media/AssetReaderAudioMixOutput.h"
#include "platform/media/AssetReaderTrackOutput.h"
#include "platform/media/AssetReaderVideoCompositionOutput.h"
#include "platform/media/MediaError.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tov;
using tov::test::ClipSpec;
using tov::test::makeClip;

namespace {

// What an output delivered until it stopped. The samples that came before a failure are kept
// beside the error, and an empty error means a clean end.
struct Pulled {
    std::vector<std::shared_ptr<SampleBuffer>> samples;
    std::optional<Error> error;
};

// Drains an output to its end. copyNextSampleBuffer has three outcomes here: an error, a null
// value for the end of the media, or a sample. The error has to be tested first, because the value
// exists only without one.
Pulled pullAll(AssetReaderOutput& output)
{
    Pulled pulled;
    while (true) {
        auto next = output.copyNextSampleBuffer();
        if (next.isError()) {
            pulled.error = next.releaseError();
            return pulled;
        }
        if (!next.value())
            return pulled;
        pulled.samples.push_back(next.releaseValue());
    }
}

std::shared_ptr<AssetReader> readerFor(const std::string& path)
{
    auto reader = AssetReader::create(Asset::createWithURL(path));
    // An EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns something.
    EXPECT_FALSE(reader.isError()) << reader.error().toString();
    return reader.releaseValue();
}

// Root mean square of one channel over all buffers together, so the split into buffers does not
// affect it. It expects interleaved 32-bit floats: in stereo, channel 1 of frame 2 is at index 2 *
// 2 + 1 = 5. No samples give 0 rather than a division by zero.
double rms(const std::vector<std::shared_ptr<SampleBuffer>>& samples, int channel)
{
    double sum = 0;
    int64_t count = 0;
    for (const auto& s : samples) {
        auto asbd = s->audioStreamDescription();
        const float* data = reinterpret_cast<const float*>(s->audioData());
        for (int64_t i = 0; i < s->numSamples(); ++i, ++count)
            sum += double(data[i * asbd.channelsPerFrame + uint32_t(channel)]) * data[i * asbd.channelsPerFrame + uint32_t(channel)];
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

// Counts frames, not single values: a stereo frame counts once.
int64_t totalFrames(const std::vector<std::shared_ptr<SampleBuffer>>& samples)
{
    int64_t total = 0;
    for (const auto& s : samples)
        total += s->numSamples();
    return total;
}

// The Cr value of a picture at (x, y), 8-bit scale.
int crAt(const PixelBuffer& picture, int x, int y)
{
    // Plane 2 holds Cr at half the width and height, so one value covers 2x2 pixels. The row
    // offset is computed in bytes, before the cast, because bytesPerRowOfPlane counts bytes even
    // for 16-bit samples.
    const uint8_t* row = picture.baseAddressOfPlane(2) + size_t(y / 2) * picture.bytesPerRowOfPlane(2);
    // Ten-bit samples take two bytes each. Dropping the lowest two bits maps 0..1023 to 0..255, so
    // 800 reads as 200 and callers can use one threshold for both depths.
    if (picture.pixelFormat() == PixelFormat::YUV420Planar10)
        return reinterpret_cast<const uint16_t*>(row)[x / 2] >> 2;
    return row[x / 2];
}

} // namespace

TEST(AssetReader, ARangeDeliversOnlyTheSamplesInsideItWithTheirSourceTimes)
{
    ClipSpec spec;
    spec.seconds = 3;
    spec.audioChannels = { 2 };
    std::string path = makeClip("three-seconds.mp4", spec);
    auto reader = readerFor(path);
    auto asset = reader->asset();
    auto video = AssetReaderTrackOutput::create(asset->tracksWithMediaType(MediaType::Video)[0]);
    auto audio = AssetReaderTrackOutput::create(asset->tracksWithMediaType(MediaType::Audio)[0]);
    auto composed = AssetReaderVideoCompositionOutput::create(asset->tracksWithMediaType(MediaType::Video));
    composed->videoComposition = VideoComposition::videoCompositionWithPropertiesOfAsset(asset);
    // Three outputs share one reader, two of them fed by the same video track.
    for (auto output : std::vector<std::shared_ptr<AssetReaderOutput>> { video, audio, composed }) {
        ASSERT_TRUE(reader->canAddOutput(output));
        reader->addOutput(output);
    }
    // From 1 s, for a duration of 1 s. The range belongs to the reader and so applies to all three
    // outputs.
    reader->timeRange = TimeRange::make(MediaTime::make(1, 1), MediaTime::make(1, 1));
    ASSERT_TRUE(reader->startReading());
    EXPECT_EQ(reader->status(), AssetReaderStatus::Reading);

    for (auto* output : { static_cast<AssetReaderOutput*>(video.get()), static_cast<AssetReaderOutput*>(composed.get()) }) {
        SCOPED_TRACE(output == video.get() ? "track output" : "composition output");
        // One output is drained completely before the next is touched. The reader must therefore
        // not stall because samples for the others are left unread.
        auto pulled = pullAll(*output);
        ASSERT_FALSE(pulled.error) << pulled.error->toString();
        // Pictures 30 to 59 at 30 fps. They keep their source times, so the first is stamped 30/30
        // = 1 s and is not moved to 0.
        ASSERT_EQ(pulled.samples.size(), 30u);
        for (size_t i = 0; i < pulled.samples.size(); ++i)
            EXPECT_EQ(pulled.samples[i]->presentationTimeStamp(), MediaTime::make(int64_t(30 + i), 30)) << pulled.samples[i]->presentationTimeStamp().toString();
        EXPECT_EQ(pulled.samples[0]->imageBuffer()->width(), 160);
    }

    auto pulled = pullAll(*audio);
    ASSERT_FALSE(pulled.error) << pulled.error->toString();
    ASSERT_FALSE(pulled.samples.empty());
    // Cut to the sample: the first is the one at 1 s, and exactly one second follows.
    EXPECT_EQ(pulled.samples.front()->presentationTimeStamp(), MediaTime::make(1, 1));
    // One second at 44.1 kHz. Coded audio comes in packets that need not begin at 1 s, so the
    // exact count shows that the decoded audio was trimmed at both ends.
    EXPECT_EQ(totalFrames(pulled.samples), 44100);
    MediaTime expected = MediaTime::make(1, 1);
    // Each buffer has to start exactly where the previous one ended. Adding up durations as
    // MediaTime values finds a gap or overlap of a single frame.
    for (const auto& s : pulled.samples) {
        EXPECT_EQ(s->presentationTimeStamp(), expected);
        expected = expected + s->duration();
        EXPECT_EQ(s->audioStreamDescription().channelsPerFrame, 2u);
        EXPECT_EQ(s->audioStreamDescription().sampleRate, 44100);
    }
    // Checked last, because the reader is complete only when its outputs have all been read to the
    // end.
    EXPECT_EQ(reader->status(), AssetReaderStatus::Completed);
}

TEST(AssetReader, ARangeThatStartsBeforeZeroIsRefusedInsteadOfPaddedWithBlack)
{
    ClipSpec spec;
    spec.seconds = 1;
    std::string path = makeClip("one-second.mp4", spec);
    // -2 s is plainly outside, while -0.001 s is less than one tick at 600 ticks per second. The
    // second case thus also requires that the conversion does not turn a small negative start into
    // 0.
    for (double start : { -2.0, -0.001 }) {
        SCOPED_TRACE(start);
        auto reader = readerFor(path);
        auto asset = reader->asset();
        auto video = AssetReaderVideoCompositionOutput::create(asset->tracksWithMediaType(MediaType::Video));
        video->videoComposition = VideoComposition::videoCompositionWithPropertiesOfAsset(asset);
        reader->addOutput(video);
        reader->timeRange = TimeRange::make(MediaTime::makeWithSeconds(start, 600), MediaTime::make(3, 1));
        EXPECT_FALSE(reader->startReading());
        EXPECT_EQ(reader->status(), AssetReaderStatus::Failed);
        ASSERT_TRUE(reader->error());
        EXPECT_EQ(reader->error()->code, kMediaErrorOperationNotAllowed);
        // The code alone could stand for another forbidden operation, so the text is checked to be
        // sure that the start of the range was the reason.
        EXPECT_NE(reader->error()->localizedDescription().find("starts before"), std::string::npos) << reader->error()->toString();
        // Either an error or an empty end is accepted. What matters is that no sample comes out.
        auto next = video->copyNextSampleBuffer();
        EXPECT_TRUE(next.isError() || !next.value()) << "a reader that did not start delivers nothing";
    }
}

TEST(AssetReader, ATruncatedFileFailsWithAnErrorInsteadOfEndingNormally)
{
    ClipSpec spec;
    spec.seconds = 2;
    spec.noisy = true;
    spec.optimizeForNetworkUse = true; // the index comes first, so the cut file still opens
    std::string whole = makeClip("whole.mp4", spec);
    std::string cut = tov::test::temporaryPath("cut.mp4");
    // The cut is made on a copy because the whole file serves below as the case that must succeed.
    std::filesystem::copy_file(whole, cut);
    // Keeps 60 percent of the bytes. The index promises 60 pictures, but the data for the later
    // ones is gone.
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) * 6 / 10);

    struct Case {
        std::string path;
        bool fails;
    };
    // The whole clip runs through the same code as a control, so an error in the cut case can be
    // put down to the cut.
    for (const Case& c : { Case { whole, false }, Case { cut, true } }) {
        SCOPED_TRACE(c.path);
        auto reader = readerFor(c.path);
        auto output = AssetReaderTrackOutput::create(reader->asset()->tracksWithMediaType(MediaType::Video)[0]);
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        auto pulled = pullAll(*output);
        EXPECT_EQ(pulled.error.has_value(), c.fails);
        if (c.fails) {
            EXPECT_EQ(pulled.error->domain, kMediaErrorDomain);
            EXPECT_EQ(pulled.error->code, kMediaErrorDecodeFailed) << pulled.error->toString();
            EXPECT_EQ(reader->status(), AssetReaderStatus::Failed);
            EXPECT_EQ(reader->error()->code, kMediaErrorDecodeFailed);
            // Fewer than the 60 pictures of 2 s at 30 fps. The exact number is left open, as it
            // depends on where the cut falls in the coded data.
            EXPECT_LT(pulled.samples.size(), 60u);
            // Asking again keeps telling the failure, never a clean end.
            EXPECT_TRUE(output->copyNextSampleBuffer().isError());
        } else {
            EXPECT_EQ(pulled.samples.size(), 60u);
            EXPECT_EQ(reader->status(), AssetReaderStatus::Completed);
        }
    }
}

TEST(AssetReader, AudioMixSumsEveryTrackIntoTheWidestLayoutAtUnityGain)
{
    ClipSpec spec;
    spec.video = false;
    spec.audioChannels = { 2, 2 };
    spec.fileType = kFileTypeAppleM4A;
    std::string twoTracks = makeClip("two-tracks.m4a", spec);
    spec.audioChannels = { 2, 6 };
    std::string stereoAndSix = makeClip("stereo-and-six.m4a", spec);

    // Reads one output from a fresh reader to its end. The samples are examined after this
    // function has let go of its reader and output, so they must keep their audio data themselves.
    auto readAll = [](const std::string& path, std::function<std::shared_ptr<AssetReaderOutput>(const std::shared_ptr<Asset>&)> make) {
        auto reader = readerFor(path);
        auto output = make(reader->asset());
        reader->addOutput(output);
        EXPECT_TRUE(reader->startReading());
        auto pulled = pullAll(*output);
        EXPECT_FALSE(pulled.error);
        return pulled.samples;
    };
    auto first = readAll(twoTracks, [](auto asset) { return AssetReaderTrackOutput::create(asset->tracksWithMediaType(MediaType::Audio)[0]); });
    auto second = readAll(twoTracks, [](auto asset) { return AssetReaderTrackOutput::create(asset->tracksWithMediaType(MediaType::Audio)[1]); });
    auto mixed = readAll(twoTracks, [](auto asset) { return AssetReaderAudioMixOutput::create(asset->tracksWithMediaType(MediaType::Audio)); });
    // A volume of 0 silences the second track, so the mix should be as loud as the first track
    // alone. That also shows that the first track is not turned down for having a neighbour.
    auto muted = readAll(twoTracks, [](auto asset) {
        auto tracks = asset->tracksWithMediaType(MediaType::Audio);
        auto output = AssetReaderAudioMixOutput::create(tracks);
        output->audioMix = AudioMix { { { tracks[1]->trackID, 0.0f } } };
        return output;
    });
    // Two different tones add up in power: rms² of the sum = the sum of rms².
    double expected = std::hypot(rms(first, 0), rms(second, 0));
    // With tracks of rms 0.3 and 0.4 the sum has 0.5. A mixer that halved its inputs to avoid
    // clipping would give 0.25 and fail, which is how unity gain is checked.
    EXPECT_NEAR(rms(mixed, 0), expected, expected * 0.03);
    EXPECT_NEAR(rms(muted, 0), rms(first, 0), rms(first, 0) * 0.03);
    // The tracks are laid over each other, so the mix is as long as one of them and not twice
    // that.
    EXPECT_NEAR(double(totalFrames(mixed)), 44100, 2);

    auto wide = readAll(stereoAndSix, [](auto asset) { return AssetReaderAudioMixOutput::create(asset->tracksWithMediaType(MediaType::Audio)); });
    ASSERT_FALSE(wide.empty());
    // Of a stereo and a six-channel track the wider layout is used, so the six channels are not
    // folded down to two.
    EXPECT_EQ(wide[0]->audioStreamDescription().channelsPerFrame, 6u);
    // Adding tracks at full gain can exceed the range, so the mixed values have to be held within
    // -1 to 1. The loop covers the interleaved values of all six channels.
    for (const auto& s : wide) {
        const float* data = reinterpret_cast<const float*>(s->audioData());
        for (int64_t i = 0; i < s->numSamples() * 6; ++i)
            ASSERT_LE(std::fabs(data[i]), 1.0f);
    }
}

TEST(AssetReader, CompositionTurnsRotatedSourcesUprightAtTheRenderSize)
{
    const int w = 96, h = 54;
    struct Case {
        const char* name;
        AffineTransform transform;
        Size renderSize;
        Point markerAt; // where the stored top-left corner ends up
    };
    // The rotation is applied first and the translation then moves the result back into view. For
    // r90, (x, y) goes to (54 - y, x): the stored top-left corner lands at the top right, and the
    // size changes from 96x54 to 54x96. Markers are probed a few pixels inside the corner, here at
    // (51, 2).
    Case cases[] = {
        { "r0.mp4", AffineTransform::identity(), { w, h }, { 2, 2 } },
        { "r90.mp4", AffineTransform::makeTranslation(h, 0).rotate(M_PI / 2), { h, w }, { h - 3, 2 } },
        { "r180.mp4", AffineTransform::makeTranslation(w, h).rotate(M_PI), { w, h }, { w - 3, h - 3 } },
        { "r270.mp4", AffineTransform::makeTranslation(0, w).rotate(3 * M_PI / 2), { h, w }, { 2, w - 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.width = w;
        spec.height = h;
        spec.seconds = 0.2;
        spec.transform = c.transform;
        auto reader = readerFor(makeClip(c.name, spec));
        auto output = AssetReaderVideoCompositionOutput::create(reader->asset()->tracksWithMediaType(MediaType::Video));
        output->videoComposition = VideoComposition::videoCompositionWithPropertiesOfAsset(reader->asset());
        // The composition derives its render size from the transform, so width and height have to
        // be swapped for the two quarter turns.
        EXPECT_EQ(output->videoComposition->renderSize, c.renderSize);
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        auto first = output->copyNextSampleBuffer();
        ASSERT_FALSE(first.isError());
        ASSERT_TRUE(first.value());
        const PixelBuffer& picture = *first.value()->imageBuffer();
        // The size is asserted before pixels are read, since crAt does no bounds checking of its
        // own.
        ASSERT_EQ(picture.width(), int(c.renderSize.width));
        ASSERT_EQ(picture.height(), int(c.renderSize.height));
        // The marker is red and therefore has a high Cr. The gap between 200 here and 190 for the
        // opposite corner keeps coding noise from blurring the two.
        EXPECT_GT(crAt(picture, int(c.markerAt.x), int(c.markerAt.y)), 200) << "marker missing";
        // The opposite corner is the plain gradient.
        EXPECT_LT(crAt(picture, picture.width() - 1 - int(c.markerAt.x), picture.height() - 1 - int(c.markerAt.y)), 190);
    }
}

TEST(AssetReader, CompositionFramesComeAtTheFrameDurationDroppingOrRepeating)
{
    ClipSpec spec;
    spec.frameDuration = MediaTime::make(1001, 30000);
    spec.seconds = 1.001;
    std::string path = makeClip("ntsc.mp4", spec);
    struct Case {
        MediaTime frameDuration;
        size_t frames;
    };
    // The count is the track's length divided by the frame duration, rounded up, so that the last
    // started frame is included: 1.001 * 15 = 15.015 gives 16, 1.001 * 60 = 60.06 gives 61 and
    // 1.001 * 29 = 29.029 gives 30.
    for (const Case& c : { Case { MediaTime::make(1, 15), 16 }, Case { MediaTime::make(1, 60), 61 }, Case { MediaTime::make(1, 29), 30 } }) {
        SCOPED_TRACE(c.frameDuration.toString());
        auto reader = readerFor(path);
        auto output = AssetReaderVideoCompositionOutput::create(reader->asset()->tracksWithMediaType(MediaType::Video));
        auto composition = VideoComposition::videoCompositionWithPropertiesOfAsset(reader->asset());
        // The derived composition keeps its size and transforms. Only the frame duration is
        // replaced before it is handed to the output.
        composition.frameDuration = c.frameDuration;
        output->videoComposition = composition;
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        auto pulled = pullAll(*output);
        ASSERT_FALSE(pulled.error);
        // The track lasts 30 frames of 1001/30000 s = 1.001 s.
        EXPECT_EQ(pulled.samples.size(), c.frames);
        // Times must be exact multiples of the frame duration, counted from 0. The uneven source
        // times of 1001/30000 s must not show through, whether pictures are dropped or repeated.
        for (size_t i = 0; i < pulled.samples.size(); ++i)
            EXPECT_EQ(pulled.samples[i]->presentationTimeStamp(), c.frameDuration.multiply(int32_t(i)));
    }
}

TEST(AssetReader, CancelStopsReadingAndOutputsReportIt)
{
    ClipSpec spec;
    spec.seconds = 2;
    auto reader = readerFor(makeClip("cancel.mp4", spec));
    auto output = AssetReaderTrackOutput::create(reader->asset()->tracksWithMediaType(MediaType::Video)[0]);
    reader->addOutput(output);
    EXPECT_FALSE(reader->canAddOutput(output)); // once only
    ASSERT_TRUE(reader->startReading());
    // One sample is taken first, so the cancel meets a reader that is really delivering.
    ASSERT_TRUE(output->copyNextSampleBuffer().value());
    reader->cancelReading();
    EXPECT_EQ(reader->status(), AssetReaderStatus::Cancelled);
    // After a cancel the output reports an error and not the null that marks the end, so a caller
    // cannot take the cut-off stream for a complete one.
    auto next = output->copyNextSampleBuffer();
    ASSERT_TRUE(next.isError());
    EXPECT_EQ(next.error().code, kMediaErrorOperationCancelled);
    // A cancelled reader cannot be started again. Reading the clip anew takes a new reader.
    EXPECT_FALSE(reader->startReading());
}

TEST(AssetReader, TenBitHdrStaysTenBitThroughTrackAndCompositionOutputs)
{
    ClipSpec spec;
    spec.codec = kVideoCodecTypeHEVC;
    spec.profileLevel = kProfileLevelHEVCMain10AutoLevel;
    spec.tenBitSource = true;
    // Primaries, transfer function and matrix are three separate tags, and the checks below look
    // at each. Losing one would change how the same sample values are displayed.
    spec.color = VideoColorProperties { kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020 };
    spec.seconds = 0.2;
    spec.transform = AffineTransform::makeTranslation(90, 0).rotate(M_PI / 2);
    auto reader = readerFor(makeClip("hlg.mp4", spec));
    auto tracks = reader->asset()->tracksWithMediaType(MediaType::Video);
    auto track = AssetReaderTrackOutput::create(tracks[0]);
    auto composed = AssetReaderVideoCompositionOutput::create(tracks);
    composed->videoComposition = VideoComposition::videoCompositionWithPropertiesOfAsset(reader->asset());
    reader->addOutput(track);
    reader->addOutput(composed);
    ASSERT_TRUE(reader->startReading());
    // The composition output redraws the picture in order to turn it, so it could drop to 8 bits
    // or lose the colour tags where the track output would not. Both are held to the same
    // expectations.
    for (auto* output : { static_cast<AssetReaderOutput*>(track.get()), static_cast<AssetReaderOutput*>(composed.get()) }) {
        auto first = output->copyNextSampleBuffer();
        ASSERT_FALSE(first.isError());
        ASSERT_TRUE(first.value());
        const PixelBuffer& picture = *first.value()->imageBuffer();
        EXPECT_EQ(picture.pixelFormat(), PixelFormat::YUV420Planar10);
        EXPECT_EQ(picture.colorPrimaries(), kColorPrimariesITU_R_2020);
        EXPECT_EQ(picture.transferFunction(), kTransferFunctionITU_R_2100_HLG);
        EXPECT_EQ(picture.yCbCrMatrix(), kYCbCrMatrixITU_R_2020);
    }
    // Takes the composition's second picture, as the loop has consumed the first. At 30 fps the
    // 0.2 s clip has six, so there is one to take.
    auto upright = composed->copyNextSampleBuffer().releaseValue()->imageBuffer();
    EXPECT_EQ(upright->width(), 90);
    EXPECT_EQ(upright->height(), 160);
    EXPECT_GT(crAt(*upright, 87, 2), 200); // the marker turned into the top-right corner
}
