/*
 * Checks the merge, rotate, speed and basic composition builders, partly on the compositions they
 * return and partly on exported files. The helpers make a clip, prepare an item from it and put
 * items in a timeline; a builder turns the timeline into a composition, which exportComposition
 * writes and waits for. Items have to be prepared before a builder uses them. Builders return the
 * base composition type, so tests that look at the details cast it and thereby check which kind
 * was built.
 */
#include "EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/MediaProbe.h"
#include "platform/media/tests/SampleReading.h"

#include "editing/engine/ZKBasicCompositionEsec.h"
#include "editing/engine/ZKBasicCompositionEsecBuilder.h"
#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKGearSpeedEsecComposition.h"
#include "editing/engine/ZKGearSpeedEsecCompositionBuilder.h"
#include "editing/engine/ZKGearSpeedVideoEsecItem.h"
#include "editing/engine/ZKMergeCompositionEsec.h"
#include "editing/engine/ZKMergeCompositionEsecBuilder.h"
#include "editing/engine/ZKRotateCompositionEsec.h"
#include "editing/engine/ZKRotateCompositionEsecBuilder.h"
#include "editing/engine/ZKRotateVideoEsecItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tov;

namespace {

MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

// Keeps the item's concrete type, so that a call can wrap the factory and still reach the setters
// of the rotate or speed item.
template <typename Item>
std::shared_ptr<Item> prepared(std::shared_ptr<Item> item)
{
    EXPECT_TRUE(test::prepareAndWait(*item));
    return item;
}

// Each entry of audio adds a sound track with that many channels; an empty list makes a silent
// clip.
std::string clip(const std::string& name, int width, int height, double length, std::vector<int> audio = {}, float amplitude = 0.3f,
    AffineTransform transform = {})
{
    test::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = length;
    spec.audioChannels = std::move(audio);
    spec.audioAmplitudes = { amplitude };
    spec.transform = transform;
    return test::makeClip(name, spec);
}

std::shared_ptr<ZKTimelineEsec> timelineOf(std::vector<std::shared_ptr<ZKVideoEsecItem>> videos)
{
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos(std::move(videos));
    return timeline;
}

struct Export {
    std::string url;
    std::optional<Error> error;
};

// Exports and waits for the end. The completion writes to locals by reference, so this must not
// return while the export could still call back.
Export exportComposition(std::shared_ptr<ZKCompositionEsec> composition, const std::string& destination)
{
    auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(std::move(composition));
    exporter->setDestFilePath(destination);
    bool done = false;
    Export result;
    exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [&](const std::string& url, const std::optional<Error>& error) {
        result = { url, error };
        done = true;
    });
    EXPECT_TRUE(test::runMainAndClockUntil([&] { return done; }, 600, 0.1, 120));
    // The workers and the main loop are emptied before the locals go away, and nothing of this
    // export runs into the next one.
    test::waitForWorkers();
    RunLoop::main().runUntilIdle();
    return result;
}

void expectTransform(const AffineTransform& t, const AffineTransform& expected)
{
    // A failing coefficient alone says little, so the trace prints both whole matrices.
    SCOPED_TRACE(t.toString() + " expected " + expected.toString());
    for (auto [got, want] : { std::pair { t.a, expected.a }, { t.b, expected.b }, { t.c, expected.c }, { t.d, expected.d }, { t.tx, expected.tx },
             { t.ty, expected.ty } })
        EXPECT_NEAR(got, want, 1e-9);
}

} // namespace

// The size and transforms are read from the composition here; the next test checks the exported
// pictures.
TEST(ZKMergeCompositionEsecBuilder, FitsEveryClipIntoTheWidestShapeAndCentresIt)
{
    auto landscape = prepared(ZKVideoEsecItem::videoItemWithURL(clip("landscape.mp4", 1920, 1080, 0.1)));
    auto portrait = prepared(ZKVideoEsecItem::videoItemWithURL(clip("portrait.mp4", 1080, 1920, 0.1)));
    auto builder = ZKMergeCompositionEsecBuilder::initWithCompressVideoTimeline(timelineOf({ landscape, portrait }));
    auto merged = std::dynamic_pointer_cast<ZKMergeCompositionEsec>(builder->buildCompressVideoComposition());
    ASSERT_TRUE(merged);
    // Read after the build, which works the size out from the clips: the landscape shape wins over
    // the portrait one.
    EXPECT_EQ(builder->renderSize, (Size { 1920, 1080 }));
    ASSERT_TRUE(merged->videoComposition);
    EXPECT_FALSE(merged->audioMix);
    const auto& layers = merged->videoComposition->instructions.at(0).layerInstructions;
    ASSERT_EQ(layers.size(), 2u);
    expectTransform(layers[0].transformAtTime(MediaTime::zero()), AffineTransform::identity());
    // The portrait clip: scaled by 0.5625 and offset (656.25, 0), from its own start.
    MediaTime second = landscape->timeRange.duration;
    // The 1080x1920 clip must fit a height of 1080: 1080 / 1920 = 0.5625. Its width becomes 1080 *
    // 0.5625 = 607.5, which leaves (1920 - 607.5) / 2 = 656.25 on each side.
    expectTransform(layers[1].transformAtTime(second), AffineTransform::make(0.5625, 0, 0, 0.5625, 656.25, 0));
    // Each clip vanishes when it ends.
    EXPECT_EQ(layers[0].opacityAtTime(second), 0.0f);
    // The layers overlap as stacked tracks, so at the cut the first must already be hidden while
    // the second is fully shown.
    EXPECT_EQ(layers[1].opacityAtTime(second), 1.0f);
    EXPECT_EQ(builder->totoalDuration, second + portrait->timeRange.duration);

    auto other = prepared(ZKVideoEsecItem::videoItemWithURL(clip("portrait2.mp4", 1080, 1920, 0.1)));
    // With portraits alone the picture is portrait too, so neither clip needs scaling. The time
    // asked for lies far past the end, where the last transform set still holds.
    auto portraits = ZKMergeCompositionEsecBuilder::initWithCompressVideoTimeline(timelineOf({ portrait, other }));
    auto both = std::dynamic_pointer_cast<ZKMergeCompositionEsec>(portraits->buildCompressVideoComposition());
    EXPECT_EQ(portraits->renderSize, (Size { 1080, 1920 }));
    for (const auto& layer : both->videoComposition->instructions.at(0).layerInstructions)
        expectTransform(layer.transformAtTime(seconds(10)), AffineTransform::identity());

    // Nothing with a picture: no size, no instructions, no video composition.
    auto empty = ZKMergeCompositionEsecBuilder::initWithCompressVideoTimeline(timelineOf({}));
    // An empty timeline still gives a composition object; only its video composition is absent.
    auto none = std::dynamic_pointer_cast<ZKMergeCompositionEsec>(empty->buildCompressVideoComposition());
    ASSERT_TRUE(none);
    EXPECT_EQ(empty->renderSize, (Size { 0, 0 }));
    EXPECT_FALSE(none->videoComposition);
}

// The two clips differ in shape and in loudness, so pictures and sound each tell which clip is
// playing.
TEST(ZKMergeCompositionEsecBuilder, ExportPlaysEachClipInItsSecondPillarboxedWhereNarrower)
{
    auto wide = prepared(ZKVideoEsecItem::videoItemWithURL(clip("wide.mp4", 320, 180, 1, { 1 }, 0.4f)));
    auto tall = prepared(ZKVideoEsecItem::videoItemWithURL(clip("tall.mp4", 180, 320, 1, { 1 }, 0.05f)));
    auto builder = ZKMergeCompositionEsecBuilder::initWithCompressVideoTimeline(timelineOf({ wide, tall }));
    auto result = exportComposition(builder->buildCompressVideoComposition(), test::temporaryPath("merged.mp4"));
    ASSERT_FALSE(result.error) << result.error->toString();
    auto info = test::inspect(result.url);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams[0].width, 320);
    EXPECT_EQ(info.streams[0].height, 180);
    EXPECT_NEAR(info.streams[0].durationSeconds, 2.0, 1.0 / 30 + 1e-6);

    auto pictures = test::readPictures(Asset::createWithURL(result.url));
    // Two seconds at 30 per second make 60 pictures; one may be missing at the end.
    ASSERT_GE(pictures.size(), 59u);
    // Picture 10 is a third of a second in, well inside the first clip; picture 45 is at 1.5 s,
    // the middle of the second.
    const auto& first = pictures[10];
    const auto& second = pictures[45];
    // The first second fills the picture; the second shows bands left and right.
    EXPECT_GT(first.at(5, 90), 40);
    // The tall clip is 180 * 0.5625 = 101.25 wide, so each band is about 109 pixels. Columns 5 and
    // 314 lie in the bands, column 160 in the clip.
    EXPECT_LT(second.at(5, 90), 30);
    EXPECT_LT(second.at(314, 90), 30);
    EXPECT_GT(second.at(160, 90), 40);
    // Each clip's sound in its own second.
    auto sound = test::readSound(Asset::createWithURL(result.url));
    // Both stretches keep 0.1 s away from the cut and the ends, where the encoder can smear one
    // clip's sound into the other's.
    double loud = sound.rms(0.1, 0.8);
    double quiet = sound.rms(1.1, 0.8);
    // The amplitudes 0.4 and 0.05 are a factor of 8 apart, and asking for 4 leaves room for the
    // encoding. The lower bound on quiet matters as well: with a silent second clip the first
    // comparison would pass by itself.
    EXPECT_GT(loud, 4 * quiet);
    EXPECT_GT(quiet, 0.01);
}

// A rotation counts clockwise quarter turns. For each the table gives the turned size, the offset
// that brings the turned picture back to the origin, the angle and the orientation code.
TEST(ZKRotateVideoEsecItem, TurnsByQuarterTurnsOnTopOfTheTracksOwn)
{
    auto item = prepared(ZKRotateVideoEsecItem::videoItemWithURL(clip("rot.mp4", 160, 90, 0.2)));
    struct Case {
        unsigned rotation;
        Size size;
        // A quarter turn sends (x, y) to (-y, x), which lies left of the origin for a 160x90
        // picture; adding (90, 0) moves it back into the 90x160 frame.
        Point offset;
        double angle;
        int code;
    };
    const Case cases[] = {
        { 0, { 160, 90 }, { 0, 0 }, 0, 3 },
        { 1, { 90, 160 }, { 90, 0 }, M_PI_2, 0 },
        { 2, { 160, 90 }, { 160, 90 }, M_PI, 1 },
        { 3, { 90, 160 }, { 0, 160 }, 4.71238898038469, 2 },
        { 4, { 0, 0 }, { 0, 0 }, 0, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        item->setCurrRotation(c.rotation);
        EXPECT_EQ(item->naturalSizeAfterCompressVideoCurrentRotaion(), c.size);
        EXPECT_EQ(item->offsetForCurrentCompressVideoRotation(), c.offset);
        EXPECT_NEAR(item->angleCurrentCompressVideoRotation(), c.angle, 1e-12);
        // Rotation 4 is out of range: size, offset and angle are zero, and its orientation code is
        // not asked for.
        if (c.rotation < 4) {
            EXPECT_EQ(item->videoOrientationForAfterCurrentRotaion(), c.code);
        }
    }
    item->setCurrRotation(1);
    // The turn and its offset in one matrix: (x, y) goes to (90 - y, x).
    expectTransform(item->finalTrasformForAfterCompressVideoCurrentRotaion(), AffineTransform::make(0, 1, -1, 0, 90, 0));
    item->setCurrRotation(0);
    // Four steps run 1, 2, 3 and back to 0, so stepping never reaches the out-of-range value 4.
    for (int step = 1; step <= 4; ++step)
        item->changeToCompressVideoNextRotateOnClockwise();
    EXPECT_EQ(item->currRotation, 0u);

    // Exported a quarter turn: the stored top-left marker shows at the top-right.
    item->setCurrRotation(1);
    auto builder = ZKRotateCompositionEsecBuilder::initWithCompressVideoTimeline(timelineOf({ item }));
    auto built = builder->buildCompressVideoComposition();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKRotateCompositionEsec>(built));
    auto result = exportComposition(built, test::temporaryPath("turned.mp4"));
    ASSERT_FALSE(result.error) << result.error->toString();
    auto pictures = test::readPictures(Asset::createWithURL(result.url));
    ASSERT_FALSE(pictures.empty());
    ASSERT_EQ(pictures[0].width, 90);
    ASSERT_EQ(pictures[0].height, 160);
    int chromaWidth = 45;
    // The marker's red against the gradient beside it (about 160, which the encoder
    // moves by a code value or two with its thread count).
    int right = pictures[0].cr[size_t(3 * chromaWidth + chromaWidth - 4)];
    int left = pictures[0].cr[size_t(3 * chromaWidth + 3)];
    EXPECT_GT(right, 180);
    EXPECT_GT(right, left + 50);
}

// Doubling the speed halves the length of the instruction and of each track together; if one kept
// its old length, picture and sound would no longer end at the same time.
TEST(ZKGearSpeedEsecCompositionBuilder, RescalesTheInstructionAndEveryTrack)
{
    auto item = prepared(ZKGearSpeedVideoEsecItem::videoItemWithURL(clip("ten.mp4", 96, 54, 10, { 1 })));
    item->timeRange = TimeRange::make(MediaTime::zero(), MediaTime::make(6000, 600));
    item->setSpeedScale(2.0f);
    auto builder = ZKGearSpeedEsecCompositionBuilder::initWithCompressVideoTimeline(timelineOf({ item }));
    auto built = std::dynamic_pointer_cast<ZKGearSpeedEsecComposition>(builder->buildCompressVideoComposition());
    ASSERT_TRUE(built);
    ASSERT_TRUE(built->videoComposition);
    auto duration = built->videoComposition->instructions.at(0).timeRange.duration;
    // 6000 / 2 = 3000 with the timescale still 600, so the scaling works on the value and leaves
    // the timescale alone.
    EXPECT_EQ(duration.value, 3000);
    EXPECT_EQ(duration.timescale, 600);
    for (const auto& track : built->composition->tracks()) {
        SCOPED_TRACE(track->trackID());
        EXPECT_EQ(track->timeRange().duration, MediaTime::make(3000, 600));
    }
    // 6001 / 2 is 3000.5, and the half unit is dropped rather than rounded up.
    EXPECT_EQ(ZKGearSpeedEsecCompositionBuilder::scaledDuration(MediaTime::make(6001, 600), 2.0f), MediaTime::make(3000, 600)) << "truncated";
}

TEST(ZKGearSpeedEsecCompositionBuilder, ExportsAtTheSpeedWithThePitchKeptAndRefusesUnusableSpeeds)
{
    std::string source = clip("four.mp4", 96, 54, 4, { 1 });
    auto item = prepared(ZKGearSpeedVideoEsecItem::videoItemWithURL(source));
    item->setSpeedScale(2.0f);
    auto result = exportComposition(ZKGearSpeedEsecCompositionBuilder::initWithCompressVideoTimeline(timelineOf({ item }))->buildCompressVideoComposition(),
        test::temporaryPath("fast.mp4"));
    ASSERT_FALSE(result.error) << result.error->toString();
    auto info = test::inspect(result.url);
    ASSERT_EQ(info.streams.size(), 2u);
    // Four seconds at double speed last two, give or take one picture.
    EXPECT_NEAR(info.streams[0].durationSeconds, 2.0, 1.0 / 30 + 1e-6);
    double sourceTone = test::dominantFrequency(test::readSound(Asset::createWithURL(source)));
    // Plain resampling at double speed would double the tone's frequency. Staying within 2 % of
    // the source shows that time was stretched and pitch was not.
    EXPECT_NEAR(test::dominantFrequency(test::readSound(Asset::createWithURL(result.url))), sourceTone, sourceTone * 0.02);

    // Dividing a duration by any of these gives no usable length: zero, negative, not a number or
    // infinite.
    for (float speed : { 0.0f, -1.0f, NAN, INFINITY }) {
        SCOPED_TRACE(speed);
        item->setSpeedScale(speed);
        auto builder = ZKGearSpeedEsecCompositionBuilder::initWithCompressVideoTimeline(timelineOf({ item }));
        std::string destination = test::temporaryPath("never.mp4");
        auto refused = exportComposition(builder->buildCompressVideoComposition(), destination);
        ASSERT_TRUE(refused.error);
        // The refusal comes out of the exporter as 1234; the build call itself returns normally
        // whatever the speed.
        EXPECT_EQ(refused.error->code, 1234);
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

// Covers what a clip contributes when it lacks the kind of track being built: it adds no media but
// still takes up its time.
TEST(ZKBasicCompositionEsecBuilder, StacksClipsAndKeepsTimeForAClipWithoutThatKindOfTrack)
{
    auto sounding = prepared(ZKVideoEsecItem::videoItemWithURL(clip("a.mp4", 96, 54, 1, { 1 })));
    auto silent = prepared(ZKVideoEsecItem::videoItemWithURL(clip("b.mp4", 96, 54, 1)));
    auto music = prepared(ZKAudioEsecItem::audioItemWithCompressVideoURL(clip("music.mp4", 96, 54, 2, { 2 })));
    // The silent clip comes first, so that a wrong start for the clip after it would show.
    auto timeline = timelineOf({ silent, sounding });
    timeline->musicItems = { music };
    auto builder = ZKBasicCompositionEsecBuilder::initWithCompressVideoTimeline(timeline);
    auto built = std::dynamic_pointer_cast<ZKBasicCompositionEsec>(builder->buildCompressVideoComposition());
    ASSERT_TRUE(built);
    auto videoTracks = built->composition->tracksWithMediaType(MediaType::Video);
    auto audioTracks = built->composition->tracksWithMediaType(MediaType::Audio);
    ASSERT_EQ(videoTracks.size(), 1u);
    // Voice-overs are empty: only the music's track.
    ASSERT_EQ(audioTracks.size(), 1u);
    // The two one-second videos share a single track, one after the other. The audio track is as
    // long as the music, also 2 s.
    EXPECT_EQ(videoTracks[0]->timeRange().duration, seconds(2));
    EXPECT_EQ(audioTracks[0]->timeRange().duration, seconds(2));

    // The silent clip adds no sound to a video's sound, yet the next clip starts after it.
    timeline->musicItems.clear();
    // Made from the silent file, this voice-over has nothing to play for its first second.
    timeline->voiceOvers = { ZKAudioEsecItem::audioItemWithCompressVideoURL(silent->url()), music };
    // A newly made item, so it needs preparing too; the returned pointer is dropped because the
    // timeline already holds it.
    prepared(timeline->voiceOvers[0]);
    // The same builder is used again and sees the changed items, so it reads the timeline at each
    // build and not once at creation.
    auto voiced = std::dynamic_pointer_cast<ZKBasicCompositionEsec>(builder->buildCompressVideoComposition());
    auto voice = voiced->composition->tracksWithMediaType(MediaType::Audio).at(0);
    ASSERT_FALSE(voice->segments().empty());
    // The silent second appears as an empty segment from zero, and the 2 s of music follow it: 1 +
    // 2 = 3 s.
    EXPECT_EQ(voice->segments().front().targetRange.start, MediaTime::zero());
    EXPECT_TRUE(voice->segments().front().isEmpty());
    EXPECT_EQ(voice->timeRange().duration, seconds(3));
}
