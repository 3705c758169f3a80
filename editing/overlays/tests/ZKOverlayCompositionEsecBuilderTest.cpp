/*
 * Tests the overlay builder by what its result shows and plays. The clips are flat greys of
 * different luma, so one sample tells which clip is on top or how two are mixed. Placement is read
 * from the composition's segments, transitions from single rendered pictures and music gain from
 * the loudness of the rendered sound. Rendering takes a copy of the composition together with its
 * video composition or audio mix, since these hold the transitions and the ramps. The last test
 * goes on through the exporter.
 */
#include "editing/engine/tests/EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/SampleReading.h"

#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/overlays/ZKOverlayCompositionEsec.h"
#include "editing/overlays/ZKOverlayCompositionEsecBuilder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tov;

namespace {

MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

std::shared_ptr<ZKVideoEsecItem> flatClip(const std::string& name, int luma, double length, bool sound = false)
{
    return test::flatClipItem(name, 64, 36, luma, length, sound);
}

// Made as a one second dissolve and then given its type, so the duration is the same whichever
// type is tested.
std::shared_ptr<ZKVideoEsecTransition> transitionOfType(int type)
{
    auto transition = ZKVideoEsecTransition::disolveTransitionWithCompressVideoDuration(MediaTime::make(1, 1));
    transition->type = type;
    return transition;
}

// Where each clip starts on its track: (track index among the video tracks, start).
std::vector<std::pair<size_t, double>> placements(const tov::MutableComposition& composition)
{
    std::vector<std::pair<size_t, double>> found;
    auto tracks = composition.tracksWithMediaType(MediaType::Video);
    for (size_t t = 0; t < tracks.size(); ++t) {
        for (const auto& segment : tracks[t]->segments()) {
            // A clip that starts late on its track has an empty segment before it, such as 0 to 4
            // s on the second track; that is a gap, not a clip.
            if (!segment.isEmpty())
                found.push_back({ t, segment.targetRange.start.seconds() });
        }
    }
    // Segments were gathered track by track; sorting by start puts them in timeline order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return found;
}

// The picture of the built composition at time (its video composition's frame there).
test::LumaPicture pictureAt(const std::shared_ptr<ZKOverlayCompositionEsec>& built, double time)
{
    // Takes the first picture of a short stretch from time on. If there is none the test is marked
    // as failed and an empty picture is returned, so callers need no check of their own.
    auto pictures = test::readPictures(built->composition->copy(), built->videoComposition, TimeRange::make(seconds(time), seconds(0.05)));
    EXPECT_FALSE(pictures.empty());
    return pictures.empty() ? test::LumaPicture {} : pictures.front();
}

} // namespace

TEST(ZKOverlayCompositionEsecBuilder, ClipsAlternateAndOverlapBySecondWhenThereAreTransitions)
{
    auto a = flatClip("a.mp4", 60, 5);
    auto b = flatClip("b.mp4", 120, 5);
    auto c = flatClip("c.mp4", 180, 5);
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ a, b, c });
    timeline->transitions = { transitionOfType(1), transitionOfType(1) };
    auto builder = ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline);
    ASSERT_TRUE(builder->buildCompressVideoComposition());
    using Placements = std::vector<std::pair<size_t, double>>;
    // Each clip starts one second before the one before it ends: 5 - 1 = 4, then 4 + 5 - 1 = 8,
    // and the last ends at 8 + 5 = 13.
    EXPECT_EQ(placements(*builder->composition), (Placements { { 0, 0 }, { 1, 4 }, { 0, 8 } }));
    EXPECT_EQ(builder->composition->duration(), seconds(13));

    // The same builder is used again, so this also checks that a new build starts afresh and does
    // not append to the earlier composition.
    timeline->transitions.clear();
    builder->buildCompressVideoComposition();
    EXPECT_EQ(placements(*builder->composition), (Placements { { 0, 0 }, { 1, 5 }, { 0, 10 } }));
    EXPECT_EQ(builder->composition->duration(), seconds(15));

    // Clips shorter than the overlap never move the next one before the start.
    auto shortClip = flatClip("short.mp4", 90, 0.5);
    timeline->setVideos({ shortClip, a });
    timeline->transitions = { transitionOfType(1) };
    builder->buildCompressVideoComposition();
    // The plain sum would be 0.5 - 1 = -0.5 s; the start is held at zero, so both clips begin
    // together.
    EXPECT_EQ(placements(*builder->composition), (Placements { { 0, 0 }, { 1, 0 } }));
}

TEST(ZKOverlayCompositionEsecBuilder, EachTransitionShowsBothClipsAsItShould)
{
    auto oldClip = flatClip("old.mp4", 40, 2);
    auto newClip = flatClip("new.mp4", 200, 2);
    struct Case {
        int type;
        // Luma expected at the middle of the overlap: left-top, right-top, left-bottom, right-bottom.
        int leftTop, rightTop, leftBottom, rightBottom;
    };
    // Halfway through the overlap the four corners tell the kinds apart: a push differs between
    // left and right, a wipe between top and bottom, and a dissolve gives (40 + 200) / 2 = 120
    // everywhere.
    const Case cases[] = {
        { 1, 120, 120, 120, 120 }, // dissolve: the mean
        { 2, 40, 200, 40, 200 }, // push: the old clip's right half beside the new clip's left half
        { 3, 200, 200, 40, 40 }, // wipe: old below, new above
        { 0, 40, 40, 40, 40 }, // none: the old clip on top, unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        auto timeline = std::make_shared<ZKTimelineEsec>();
        timeline->setVideos({ oldClip, newClip });
        timeline->transitions = { transitionOfType(c.type) };
        auto builder = ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline);
        // The builder returns the base type; the cast gives access to the composition and video
        // composition needed for rendering.
        auto built = std::dynamic_pointer_cast<ZKOverlayCompositionEsec>(builder->buildCompressVideoComposition());
        ASSERT_TRUE(built && built->videoComposition);
        // The overlap is [1, 2): its middle at 1.5 s.
        auto picture = pictureAt(built, 1.5);
        ASSERT_EQ(picture.width, 64);
        // The samples lie well away from the middle lines, where a push or wipe has its edge. The
        // expected values are 80 or more apart, so a tolerance of 12 cannot confuse them.
        EXPECT_NEAR(picture.at(8, 6), c.leftTop, 12);
        EXPECT_NEAR(picture.at(56, 6), c.rightTop, 12);
        EXPECT_NEAR(picture.at(8, 30), c.leftBottom, 12);
        EXPECT_NEAR(picture.at(56, 30), c.rightBottom, 12);
        // Outside the overlap each clip shows alone.
        EXPECT_NEAR(pictureAt(built, 0.5).at(32, 18), 40, 8);
        EXPECT_NEAR(pictureAt(built, 2.5).at(32, 18), 200, 8);
    }

    // More overlaps than transitions: the extra pair gets none (the clip that ends stays on top).
    auto third = flatClip("third.mp4", 120, 2);
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ oldClip, newClip, third });
    timeline->transitions = { transitionOfType(1) };
    auto built = std::dynamic_pointer_cast<ZKOverlayCompositionEsec>(ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition());
    // The clips start at 0, 1 and 2 s, so the overlaps are [1, 2) and [2, 3). The first dissolves
    // to 120; in the second the ending clip must show its 200, where the third clip would give
    // 120.
    EXPECT_NEAR(pictureAt(built, 1.5).at(32, 18), 120, 12);
    EXPECT_NEAR(pictureAt(built, 2.5).at(32, 18), 200, 12);
}

TEST(ZKOverlayCompositionEsecBuilder, OneMusicItemFollowsItsRampsAndTwoGetUnityGain)
{
    auto video = flatClip("v.mp4", 100, 4);
    // Only the sound of this clip is used; its picture plays no part.
    auto music = ZKAudioEsecItem::audioItemWithCompressVideoURL(flatClip("m.mp4", 100, 4, true)->url());
    ASSERT_TRUE(test::prepareAndWait(*music));
    // Silence over the first second, then a fall from full volume to a quarter between 2 and 3 s.
    music->volumeAutomation = {
        ZKVolumeEsecAutomation::volumeAutomationWithCompressVideoTimeRangeStartVolumeEndVolume(TimeRange::make(seconds(0), seconds(1)), 0.0, 0.0),
        ZKVolumeEsecAutomation::volumeAutomationWithCompressVideoTimeRangeStartVolumeEndVolume(TimeRange::make(seconds(2), seconds(1)), 1.0, 0.25),
    };
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ video });
    timeline->musicItems = { music };
    auto built = std::dynamic_pointer_cast<ZKOverlayCompositionEsec>(ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition());
    ASSERT_TRUE(built->audioMix);
    auto sound = test::readSound(built->composition->copy(), built->audioMix);
    // The root mean square of a sine of amplitude 0.3, about 0.212.
    double full = 0.3 / std::sqrt(2.0);
    EXPECT_LT(sound.rms(0.1, 0.8), 0.01) << "silenced by the first ramp";
    // The window from 3.2 to 3.8 s lies after the last ramp, where about 0.053 is expected; a
    // return to full volume would give 0.212.
    EXPECT_NEAR(sound.rms(3.2, 0.6), 0.25 * full, 0.02) << "the second ramp's end value holds";

    // The item still has its ramps. Were they applied, the first second would be silent, so full
    // loudness there shows that two items get no mix.
    timeline->musicItems = { music, music };
    auto two = std::dynamic_pointer_cast<ZKOverlayCompositionEsec>(ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition());
    EXPECT_FALSE(two->audioMix);
    EXPECT_NEAR(test::readSound(two->composition->copy(), two->audioMix).rms(0.1, 0.8), full, 0.02) << "unity gain";
}

TEST(ZKOverlayCompositionEsecBuilder, AnEmptyTimelineExportsNothing)
{
    auto builder = ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(std::make_shared<ZKTimelineEsec>());
    auto built = builder->buildCompressVideoComposition();
    ASSERT_TRUE(built);
    auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(built);
    std::string destination = test::temporaryPath("empty.mp4");
    exporter->setDestFilePath(destination);
    std::optional<Error> failure;
    bool done = false;
    exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [&](const std::string&, const std::optional<Error>& error) {
        failure = error;
        done = true;
    });
    // Nothing runs the main loop after the export begins, so the completion must have been called
    // before that call returned.
    ASSERT_TRUE(done) << "answered at once";
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 1234);
    // The refusal must not leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(destination));
}
