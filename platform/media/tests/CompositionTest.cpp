/*
 * Builds compositions from small generated clips, reads them back as pictures and sound, and
 * compares the result with values worked out by hand. The clips carry their own evidence: a frame
 * number, a flat grey or a steady tone shows which source moment was read and how strongly it was
 * mixed. Edits go to a mutable composition, and most tests read a copy of it, which later edits
 * don't change. Opacity, crop and volume ramps are passed to the readers separately and leave the
 * tracks as they are.
 */
#include "MediaFixtures.h"
#include "SampleReading.h"

#include "platform/media/MutableComposition.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/ffmpeg/TempoStretcher.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace tov {
namespace {

// At 600 ticks a second the times used here are exact: 0.25 s is 150 ticks and a picture at 30 per
// second lasts 20.
MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

// Pictures of one flat grey (video-range luma).
std::function<void(PixelBuffer&, int)> flat(int luma)
{
    // Plane 0 is luma; the other two are chroma at half height, rounded up so that an odd height
    // keeps its last row. 128 is neutral chroma, which leaves the picture grey.
    return [luma](PixelBuffer& buffer, int) {
        for (int plane = 0; plane < 3; ++plane) {
            int h = plane ? (buffer.height() + 1) / 2 : buffer.height();
            for (int y = 0; y < h; ++y)
                std::memset(buffer.baseAddressOfPlane(plane) + size_t(y) * buffer.bytesPerRowOfPlane(plane), plane ? 128 : luma, buffer.bytesPerRowOfPlane(plane));
        }
    };
}

// The asset must have a track of this type, as front() on an empty list is undefined.
std::shared_ptr<AssetTrack> firstTrack(const std::shared_ptr<Asset>& asset, MediaType type) { return asset->tracksWithMediaType(type).front(); }

TEST(MutableComposition, InsertsRefuseBadRangesAndCutRangesAtTheSourcesEnd)
{
    test::ClipSpec spec;
    spec.seconds = 1.0;
    auto source = Asset::createWithURL(test::makeClip("one.mp4", spec));
    auto video = firstTrack(source, MediaType::Video);
    struct Case {
        const char* name;
        TimeRange range;
        MediaTime at;
        bool accepted;
        double expectedEnd;
    };
    // The source lasts 1 s. Asking for 3 s from 0.5 therefore gives 0.5 s, while a range that
    // starts at 1 s has nothing left to give and is refused.
    const Case cases[] = {
        { "whole", TimeRange::make(seconds(0), seconds(1)), seconds(0), true, 1.0 },
        { "after a gap", TimeRange::make(seconds(0.5), seconds(0.25)), seconds(2), true, 2.25 },
        { "running past the end is cut", TimeRange::make(seconds(0.5), seconds(3)), seconds(0), true, 0.5 },
        { "invalid", TimeRange::invalid(), seconds(0), false, 0 },
        { "empty", TimeRange::make(seconds(0.2), seconds(0)), seconds(0), false, 0 },
        { "at the end", TimeRange::make(seconds(1), seconds(1)), seconds(0), false, 0 },
        { "past the end", TimeRange::make(seconds(12), seconds(3)), seconds(0), false, 0 },
        { "negative time", TimeRange::make(seconds(0), seconds(1)), seconds(-1), false, 0 },
        { "invalid time", TimeRange::make(seconds(0), seconds(1)), MediaTime::invalid(), false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto composition = MutableComposition::create();
        auto track = composition->addMutableTrackWithMediaType(MediaType::Video);
        // Each case gets a new composition, so a refused insert has to leave the duration at 0 and
        // the track without segments.
        EXPECT_EQ(track->insertTimeRangeOfTrackAtTime(c.range, video, c.at).isError(), !c.accepted);
        EXPECT_NEAR(composition->duration().seconds(), c.expectedEnd, 1e-3);
        if (!c.accepted) {
            EXPECT_TRUE(track->segments().empty());
        }
    }

    // A gap is an empty segment; the track takes its first source's size, not its transform.
    auto composition = MutableComposition::create();
    auto track = composition->addMutableTrackWithMediaType(MediaType::Video);
    EXPECT_EQ(track->trackID(), 1);
    EXPECT_EQ(composition->addMutableTrackWithMediaType(MediaType::Audio)->trackID(), 2);
    // ID 2 already belongs to the audio track above, so asking for it again gives no track.
    EXPECT_EQ(composition->addMutableTrackWithMediaType(MediaType::Audio, 2), nullptr);
    ASSERT_FALSE(track->insertTimeRangeOfTrackAtTime(TimeRange::make(seconds(0.5), seconds(0.5)), video, seconds(2)).isError());
    // Inserting at 2 s into an empty track makes two segments: the gap from 0 to 2 and the clip
    // from 2 to 2.5.
    ASSERT_EQ(track->segments().size(), 2u);
    EXPECT_TRUE(track->segments()[0].isEmpty());
    EXPECT_EQ(track->segments()[1].targetRange, TimeRange::make(seconds(2), seconds(0.5)));
    EXPECT_EQ(track->naturalSize().width, 160);
    EXPECT_TRUE(track->preferredTransform.isIdentity());

    // A copy keeps what it had; inserting before a clip pushes it later.
    auto copy = composition->copy();
    ASSERT_FALSE(track->insertTimeRangeOfTrackAtTime(TimeRange::make(seconds(0), seconds(1)), video, seconds(0)).isError());
    // The new second pushes the clip to 3 s, so the end moves from 2.5 to 3.5, while the copy
    // taken before still ends at 2.5.
    EXPECT_NEAR(composition->duration().seconds(), 3.5, 1e-3);
    EXPECT_NEAR(copy->duration().seconds(), 2.5, 1e-3);
    EXPECT_TRUE(copy->isComposition());
    EXPECT_TRUE(copy->isComposable());
}

TEST(Composition, ScaledTimeLastsItsTargetAndSoundKeepsItsPitch)
{
    test::ClipSpec spec;
    spec.seconds = 4.0;
    spec.frameNumber = true;
    spec.audioChannels = { 1 };
    auto source = Asset::createWithURL(test::makeClip("tone.mp4", spec));
    const double tone = 220;
    // Speeds of 10 and 0.1 lie beyond a single tempo step, so they also cover chained ones.
    for (double factor : { 2.0, 0.5, 10.0, 0.1 }) {
        SCOPED_TRACE("speed " + std::to_string(factor));
        auto composition = MutableComposition::create();
        auto video = composition->addMutableTrackWithMediaType(MediaType::Video);
        auto audio = composition->addMutableTrackWithMediaType(MediaType::Audio);
        TimeRange whole = TimeRange::make(seconds(0), seconds(4));
        ASSERT_FALSE(video->insertTimeRangeOfTrackAtTime(whole, firstTrack(source, MediaType::Video), seconds(0)).isError());
        ASSERT_FALSE(audio->insertTimeRangeOfTrackAtTime(whole, firstTrack(source, MediaType::Audio), seconds(0)).isError());
        // Four seconds at speed 2 last 2 s, and at speed 0.1 they last 40 s.
        double target = 4.0 / factor;
        ASSERT_FALSE(composition->scaleTimeRangeToDuration(whole, MediaTime::makeWithSeconds(target, 600)).isError());
        auto asset = composition->copy();
        EXPECT_NEAR(asset->duration().seconds(), target, 1e-3);

        auto pictures = test::readPictures(asset, VideoComposition::videoCompositionWithPropertiesOfAsset(asset));
        EXPECT_NEAR(double(pictures.size()), target * 30, 1.0);
        // Pictures are dropped or repeated: the one at t shows the source's at t × speed.
        for (size_t k = 0; k < pictures.size(); k += 7) {
            // At speed 2, picture 7 is at 7/30 s and shows source picture 14. The small addend
            // keeps a product that lands just under a whole number from being floored to the
            // picture before.
            int expected = int(std::floor(pictures[k].time * factor * 30 + 1e-6)) % 256;
            EXPECT_NEAR(test::frameNumber(pictures[k]), expected, 1) << "at " << pictures[k].time;
        }

        auto sound = test::readSound(asset);
        EXPECT_NEAR(double(sound.frames()), target * sound.sampleRate, 1024);
        // Merely resampling would shift the pitch with the speed, to 440 Hz at speed 2; the 2 %
        // tolerance rules that out.
        EXPECT_NEAR(test::dominantFrequency(sound), tone, tone * 0.02);
    }
}

TEST(Composition, MixedTracksPlayOnUntilTheLongestEnds)
{
    test::ClipSpec spec;
    spec.seconds = 1.0;
    spec.audioChannels = { 1 };
    auto loud = Asset::createWithURL(test::makeClip("loud.mp4", spec));
    // The first clip is already made, so the lower amplitude affects only the second one.
    spec.audioAmplitudes = { 0.05f };
    auto quiet = Asset::createWithURL(test::makeClip("quiet.mp4", spec));
    // One track ends where the next, after a stretch of empty time, begins.
    auto composition = MutableComposition::create();
    auto first = composition->addMutableTrackWithMediaType(MediaType::Audio);
    auto second = composition->addMutableTrackWithMediaType(MediaType::Audio);
    TimeRange whole = TimeRange::make(seconds(0), seconds(1));
    ASSERT_FALSE(first->insertTimeRangeOfTrackAtTime(whole, firstTrack(loud, MediaType::Audio), seconds(0)).isError());
    ASSERT_FALSE(second->insertTimeRangeOfTrackAtTime(whole, firstTrack(quiet, MediaType::Audio), seconds(1)).isError());
    auto sound = test::readSound(composition->copy());
    EXPECT_NEAR(double(sound.frames()), 2.0 * sound.sampleRate, 1024);
    // A sine's RMS is its amplitude divided by √2, here about 0.21 and then 0.035. The windows run
    // from 0.1 to 0.9 s and from 1.1 to 1.9 s, clear of the joint where one track ends and the
    // other starts.
    EXPECT_NEAR(sound.rms(0.1, 0.8), 0.3 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(sound.rms(1.1, 0.8), 0.05 / std::sqrt(2.0), 0.01);
}

TEST(Composition, TempoChainsKeepEveryStepWithinWhatOneFilterTakes)
{
    struct Case {
        double factor;
        std::vector<double> chain;
    };
    // Steps stay within 0.5 to 2 and multiply to the factor. For 0.1, three halvings give 0.125
    // and the last step makes up the rest: 0.1 / 0.125 = 0.8. A factor of 1 still gives one step.
    const Case cases[] = { { 1.0, { 1.0 } }, { 0.1, { 0.5, 0.5, 0.5, 0.8 } }, { 10, { 2, 2, 2, 1.25 } }, { 0.5, { 0.5 } }, { 3, { 2, 1.5 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        auto chain = ff::TempoStretcher::chainFor(c.factor);
        ASSERT_EQ(chain.size(), c.chain.size());
        for (size_t i = 0; i < chain.size(); ++i)
            EXPECT_NEAR(chain[i], c.chain[i], 1e-9);
    }
}

TEST(Composition, OpacityCropAndVolumeRampLinearly)
{
    test::ClipSpec bright;
    bright.seconds = 1.0;
    bright.paint = flat(200);
    // Copied after the length is set, so both clips last one second and differ only in their grey.
    test::ClipSpec dark = bright;
    dark.paint = flat(50);
    auto a = Asset::createWithURL(test::makeClip("bright.mp4", bright));
    auto b = Asset::createWithURL(test::makeClip("dark.mp4", dark));
    TimeRange second = TimeRange::make(seconds(0), seconds(1));

    auto composition = MutableComposition::create();
    auto top = composition->addMutableTrackWithMediaType(MediaType::Video);
    auto bottom = composition->addMutableTrackWithMediaType(MediaType::Video);
    ASSERT_FALSE(top->insertTimeRangeOfTrackAtTime(second, firstTrack(a, MediaType::Video), seconds(0)).isError());
    ASSERT_FALSE(bottom->insertTimeRangeOfTrackAtTime(second, firstTrack(b, MediaType::Video), seconds(0)).isError());
    auto asset = composition->copy();

    VideoComposition video;
    video.frameDuration = MediaTime::make(1, 30);
    video.renderSize = { 160, 90 };
    VideoCompositionInstruction instruction;
    instruction.timeRange = second;
    VideoCompositionLayerInstruction over, under;
    over.trackID = top->trackID();
    under.trackID = bottom->trackID();
    over.setOpacityRampFromStartOpacityToEndOpacityTimeRange(1, 0, second);
    // The first layer is drawn on top; with the order reversed, the opaque dark layer would hide
    // the fade.
    instruction.layerInstructions = { over, under };
    video.instructions = { instruction };
    {
        SCOPED_TRACE("dissolve");
        auto pictures = test::readPictures(asset, video);
        ASSERT_EQ(pictures.size(), 30u);
        EXPECT_NEAR(pictures[0].at(80, 45), 200, 3);
        EXPECT_NEAR(pictures[15].at(80, 45), (200 + 50) / 2, 3) << "the middle picture is the mean of both";
        // Picture 29 is at 29/30 s, where the top layer's opacity is 1/30: 50 + 150 / 30 = 55. The
        // ramp reaches 0 only at 1 s, after the last picture.
        EXPECT_NEAR(pictures[29].at(80, 45), 50 + 150.0 / 30, 3);
    }
    {
        SCOPED_TRACE("crop ramp");
        VideoCompositionLayerInstruction cropped;
        cropped.trackID = top->trackID();
        cropped.setCropRectangleRampFromStartCropRectangleToEndCropRectangleTimeRange(Rect(0, 0, 160, 90), Rect(0, 0, 0, 90), second);
        // Only the top track is listed now. The bottom one gets no layer, so its grey of 50 must
        // not show where the crop cuts away the top.
        video.instructions[0].layerInstructions = { cropped };
        auto pictures = test::readPictures(asset, video);
        ASSERT_EQ(pictures.size(), 30u);
        const auto& middle = pictures[15];
        EXPECT_NEAR(middle.at(20, 45), 200, 3);
        // Halfway through, the crop is 80 pixels wide, so 76 and 84 probe just inside and just
        // outside its edge. Luma 16 is black in video range.
        EXPECT_NEAR(middle.at(76, 45), 200, 3);
        EXPECT_NEAR(middle.at(84, 45), 16, 3) << "outside the crop the layer is transparent, over black";
        EXPECT_NEAR(middle.at(150, 45), 16, 3);
    }

    // Sound: the same ramp on a file and on a composition of it.
    test::ClipSpec tone;
    tone.seconds = 2.0;
    tone.video = false;
    tone.audioChannels = { 1 };
    auto file = Asset::createWithURL(test::makeClip("fade.mp4", tone));
    auto soundComposition = MutableComposition::create();
    auto soundTrack = soundComposition->addMutableTrackWithMediaType(MediaType::Audio);
    ASSERT_FALSE(soundTrack->insertTimeRangeOfTrackAtTime(TimeRange::make(seconds(0), seconds(2)), firstTrack(file, MediaType::Audio), seconds(0)).isError());
    for (const auto& asset : { file, soundComposition->copy() }) {
        SCOPED_TRACE(asset->isComposition() ? "composition" : "file");
        auto plain = test::readSound(asset);
        AudioMix mix;
        AudioMixInputParameters fade;
        // The ID is looked up in the asset being read, since the file and the composition number
        // their own tracks.
        fade.trackID = firstTrack(asset, MediaType::Audio)->trackID;
        fade.setVolumeRampFromStartVolumeToEndVolumeTimeRange(1, 0, second);
        mix.inputParameters = { fade };
        auto faded = test::readSound(asset, mix);
        double full = plain.rms(0.45, 0.1);
        // Keeps the division below meaningful: a silent source would otherwise give a ratio of
        // nothing.
        ASSERT_GT(full, 0.1);
        // The window from 0.45 to 0.55 s is centred on the middle of the ramp, where the gain
        // averages 0.5. Dividing by the unfaded level makes the check independent of the tone's
        // amplitude.
        EXPECT_NEAR(faded.rms(0.45, 0.1) / full, 0.5, 0.05);
        EXPECT_LT(faded.rms(1.0, 0.9), 1e-4) << "the end value holds after the ramp";
    }
}

} // namespace
} // namespace tov
