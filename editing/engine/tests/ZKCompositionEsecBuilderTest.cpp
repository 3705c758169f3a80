/*
 * Checks the step from a timeline to a composition: which builder a type number gives, which
 * export preset is picked, and what trimming and cropping produce or refuse. The trim and crop
 * tests write small media files, prepare an item from each, set its range or rectangle, wrap it in
 * a one-item timeline and hand that to a builder. A good build is judged by its tracks, segments,
 * instructions and render size. A refused one is judged by a null composition together with the
 * builder's error. Preparation comes before the range and the rectangle are set, and both of those
 * before the build.
 */
#include "EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"

#include "editing/engine/ZKBasicCompositionEsecBuilder.h"
#include "editing/engine/ZKCropCompositionEsec.h"
#include "editing/engine/ZKCropCompositionEsecBuilder.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/engine/ZKGearSpeedEsecCompositionBuilder.h"
#include "editing/engine/ZKMergeCompositionEsecBuilder.h"
#include "editing/engine/ZKRotateCompositionEsecBuilder.h"
#include "editing/engine/ZKTrimCompositionEsec.h"
#include "editing/engine/ZKTrimCompositionEsecBuilder.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "editing/overlays/ZKImageLayerCompositionEsecBuilder.h"

#include "platform/graphics/Image.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// Counts in 600ths of a second, so 0.5, 1 and 1.5 s are the whole counts 300, 600 and 900, and the
// equality checks on times and ranges below need no tolerance.
MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

// A null item leaves the video list unset instead of storing a null entry, which gives the factory
// test its timeline without video.
std::shared_ptr<ZKTimelineEsec> timelineWith(std::shared_ptr<ZKVideoEsecItem> item)
{
    auto timeline = std::make_shared<ZKTimelineEsec>();
    if (item)
        timeline->setVideos({ std::move(item) });
    return timeline;
}

// Each type number from 0 to 6 is pinned to one concrete builder class by a cast that yields null
// for any other class, so renumbering the types fails here.
TEST(ZKCompositionEsecBuilder, TheFactoryGivesABuilderForEachBuiltType)
{
    ZKCompositionEsecBuilderFactory factory;
    auto timeline = timelineWith(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKBasicCompositionEsecBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 0)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKMergeCompositionEsecBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 1)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKRotateCompositionEsecBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKImageLayerCompositionEsecBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 3)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKTrimCompositionEsecBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 4)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKCropCompositionEsecBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 5)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKGearSpeedEsecCompositionBuilder>(factory.builderCompressVideoForTimelineWithType(timeline, 6)), nullptr);
    // Without a type the factory gives the merge builder, the same class as type 1.
    EXPECT_NE(std::dynamic_pointer_cast<ZKMergeCompositionEsecBuilder>(factory.builderCompressVideoForTimeline(timeline)), nullptr);
    // Numbers outside the table give null, tried with the first one past the end and with one far
    // beyond it.
    for (unsigned type : { 7u, 100u }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(factory.builderCompressVideoForTimelineWithType(timeline, type), nullptr);
    }
    // Types 0 and 1 are not in this list, so the test fixes nothing about what they do with a
    // timeline that has no video.
    for (unsigned type : { 2u, 3u, 4u, 5u, 6u }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(factory.builderCompressVideoForTimelineWithType(timeline, type)->buildCompressVideoComposition(), nullptr) << "no video, no composition";
    }
}

// The list's own order does not decide: in the first three cases the expected preset stands
// second, so simply taking the first entry would fail. A list holding only an unknown name gives
// that name back, and an empty list still gives a usable default.
TEST(ZKCompositionEsecBuilder, PresetChoiceFallsBackInItsOrder)
{
    struct Case {
        std::vector<std::string> compatible;
        std::string chosen;
    };
    const Case cases[] = {
        { { kAssetExportPresetLowQuality, kAssetExportPresetMediumQuality }, kAssetExportPresetMediumQuality },
        { { kAssetExportPreset640x480, kAssetExportPreset1920x1080 }, kAssetExportPreset1920x1080 },
        { { kAssetExportPresetPassthrough, kAssetExportPresetHighestQuality, kAssetExportPresetLowQuality }, kAssetExportPresetHighestQuality },
        { { "AVAssetExportPresetSomethingElse" }, "AVAssetExportPresetSomethingElse" },
        { {}, kAssetExportPreset640x480 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(ZKCompositionEsec::autoChooseCompatiblePresetNameFromPresets(c.compatible), c.chosen);
    }
}

TEST(ZKCompositionEsecBuilder, TrimPutsTheClipAfterALeadInAndCropRendersTheRectangle)
{
    test::ClipSpec spec;
    spec.seconds = 2.0;
    spec.audioChannels = { 1 };
    // Maps (x, y) to (90 - y, x): a quarter turn, with the shift by 90 bringing the result back to
    // non-negative coordinates. The builders must therefore report an upright picture of 90 x 160.
    spec.transform = AffineTransform::make(0, 1, -1, 0, 90, 0);
    std::string portrait = test::makeClip("portrait.mp4", spec);
    // The second clip keeps the length and the turn and loses only its sound, so the two differ in
    // nothing but the audio track.
    spec.audioChannels.clear();
    std::string silent = test::makeClip("silent.mp4", spec);

    struct Case {
        const char* name;
        std::string path;
        double start;
        bool placed;
    };
    const Case cases[] = {
        { "at its own start", portrait, 0.5, true },
        { "timeline position unset: at 0", portrait, 0.5, false },
        { "no sound", silent, 1.0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = ZKCropVideoEsecItem::videoItemWithURL(c.path);
        ASSERT_TRUE(test::prepareAndWait(*item));
        item->timeRange = TimeRange::make(seconds(c.start), seconds(1));
        if (c.placed)
            item->startTimeInTimeline = seconds(c.start);
        // The place expected in the composition: the item's timeline position when it was set,
        // otherwise 0. The range read from the source is the same either way.
        double insertAt = c.placed ? c.start : 0;

        auto trim = ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(timelineWith(item));
        // The cast gives null both for a failed build and for a composition of another class, so
        // the one check after it covers both.
        auto built = std::dynamic_pointer_cast<ZKTrimCompositionEsec>(trim->buildCompressVideoComposition());
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(trim->renderSize.width, 90);
        EXPECT_EQ(trim->renderSize.height, 160);
        // The range covers only the clip, not the empty stretch before it: 0.5 s to 1.5 s in the
        // first case, 0 to 1 s in the second.
        EXPECT_EQ(built->timeRange, TimeRange::make(seconds(insertAt), seconds(1)));
        auto composition = built->composition;
        ASSERT_EQ(composition->tracks().size(), 2u) << "a source without sound still gets an audio track";
        auto video = composition->tracksWithMediaType(MediaType::Video).front();
        // A placed clip is preceded by an empty segment that fills the time from 0 to its start;
        // at 0 there is no gap and the clip is the only segment.
        ASSERT_EQ(video->segments().size(), c.placed ? 2u : 1u);
        if (c.placed) {
            EXPECT_TRUE(video->segments().front().isEmpty());
        }
        EXPECT_EQ(video->segments().back().targetRange, TimeRange::make(seconds(insertAt), seconds(1)));
        EXPECT_EQ(video->segments().back().sourceRange, item->timeRange);
        // The audio track is there in every case, but for the silent clip it holds no segments.
        EXPECT_EQ(composition->tracksWithMediaType(MediaType::Audio).front()->segments().empty(), c.path == silent);
        ASSERT_TRUE(built->videoComposition);
        ASSERT_EQ(built->videoComposition->instructions.size(), 1u);
        // The instruction starts at zero rather than at the clip, so it spans the lead-in too:
        // with the clip at 0.5 s it runs from 0 to 1.5 s.
        EXPECT_EQ(built->videoComposition->instructions[0].timeRange, TimeRange::make(MediaTime::zero(), seconds(insertAt + 1)));
        EXPECT_EQ(built->videoComposition->frameDuration, MediaTime::make(1, 30));
        // Follows one corner of the stored frame through the layer transform: (160, 0) becomes (90
        // - 0, 160), the far corner of the 90 x 160 output. A missing turn or shift would put it
        // elsewhere.
        Point corner = built->videoComposition->instructions[0].layerInstructions[0].transformAtTime(seconds(insertAt)).apply(Point { 160, 0 });
        EXPECT_NEAR(corner.x, 90, 1e-9);
        EXPECT_NEAR(corner.y, 160, 1e-9);
        EXPECT_EQ(built->autoChooseCompatiblePresetName(), kAssetExportPresetHighestQuality);

        // The same item is reused, so range and timeline position carry over and only the render
        // size changes, to the 40 x 60 of the rectangle. The total duration still counts the
        // lead-in, 1.5 s in the first case.
        item->setCropVideoFrame(Rect(10, 20, 40, 60));
        auto crop = ZKCropCompositionEsecBuilder::initWithCompressVideoTimeline(timelineWith(item));
        auto cropped = std::dynamic_pointer_cast<ZKCropCompositionEsec>(crop->buildCompressVideoComposition());
        ASSERT_NE(cropped, nullptr);
        EXPECT_EQ(crop->renderSize.width, 40);
        EXPECT_EQ(crop->renderSize.height, 60);
        EXPECT_EQ(crop->totoalDuration, seconds(insertAt + 1));
        ASSERT_TRUE(cropped->videoComposition);
        EXPECT_EQ(cropped->videoComposition->instructions[0].timeRange, TimeRange::make(MediaTime::zero(), seconds(insertAt + 1)));
    }

    // A sound-only source gives a composition without media and no export session.
    test::ClipSpec sound;
    sound.seconds = 0.5;
    sound.video = false;
    sound.audioChannels = { 1 };
    auto audio = ZKVideoEsecItem::videoItemWithURL(test::makeClip("sound.mp4", sound));
    ASSERT_TRUE(test::prepareAndWait(*audio));
    auto built = ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(timelineWith(audio))->buildCompressVideoComposition();
    // Differs from a timeline without any video, where the build itself returns null: here the
    // composition exists, and it is the export session that comes back null.
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<ZKTrimCompositionEsec>(built)->videoComposition);
    EXPECT_EQ(built->makeCompressVideoExportable(), nullptr);
}

TEST(ZKCompositionEsecBuilder, TrimAndCropRefuseWhatTheClipCannotGiveAndSayWhy)
{
    test::ClipSpec spec;
    spec.width = 96;
    spec.height = 54;
    spec.seconds = 2;
    std::string clip = test::makeClip("clip.mp4", spec);
    std::string photo = test::temporaryPath("photo.png");
    {
        std::vector<uint8_t> pixels(size_t(96) * 54 * 4, 90);
        auto png = Image::fromPixels(96, 54, pixels.data(), 96 * 4).releaseValue()->pngData().releaseValue();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before an item opens it.
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Type 4 trims and type 5 crops, as in the factory's table. A length of 0 leaves the item's
    // range as preparation left it.
    struct Case {
        const char* what;
        std::string source;
        unsigned type;
        double start;
        double length;
        Rect crop;
        std::string says;
    };
    // The ranges are checked against the 2 s clip: 1.5 + 1 ends at 2.5, and 3 starts past the end.
    // The rectangle at -2 with width 98 has its right edge at exactly 96, so only its left edge
    // breaks the bounds. The still picture is named by its file name, without the folder.
    const Case cases[] = {
        { "a still picture trimmed", photo, 4, 0, 0, {}, "The file is a still picture, not a video: \"photo.png\"" },
        { "a still picture cropped", photo, 5, 0, 0, {}, "The file is a still picture, not a video: \"photo.png\"" },
        { "a stretch past the end", clip, 4, 1.5, 1, {}, "The range 1.500 s to 2.500 s is not inside the clip, which lasts 2.000 s" },
        { "a stretch after the end", clip, 5, 3, 1, {}, "The range 3.000 s to 4.000 s is not inside the clip, which lasts 2.000 s" },
        { "a crop outside the picture", clip, 5, 0, 0, Rect(100, 0, 20, 20), "The crop rectangle (100, 0, 20 x 20) is not inside the 96 x 54 picture" },
        { "a crop larger than the picture", clip, 5, 0, 0, Rect(-2, 0, 98, 54), "The crop rectangle (-2, 0, 98 x 54) is not inside the 96 x 54 picture" },
        { "an empty crop", clip, 5, 0, 0, Rect(10, 10, 0, 20), "The crop rectangle is empty" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = ZKCropVideoEsecItem::videoItemWithURL(c.source);
        // The outcome is not asserted here, so the picture cases reach the builder whether or not
        // a picture can be prepared.
        test::prepareAndWait(*item);
        if (c.length > 0)
            item->timeRange = TimeRange::make(seconds(c.start), seconds(c.length));
        item->cropVideoFrame = c.crop;
        auto builder = ZKCompositionEsecBuilderFactory().builderCompressVideoForTimelineWithType(timelineWith(item), c.type);
        EXPECT_EQ(builder->buildCompressVideoComposition(), nullptr);
        // Must stop the test on failure, because the lines after it read through the error.
        ASSERT_TRUE(builder->buildError);
        EXPECT_EQ(builder->buildError->domain, "TovaniqueEditErrorDomain");
        EXPECT_EQ(builder->buildError->localizedDescription(), c.says);
    }

    // A crop of the whole picture and the whole clip builds, and a later good build forgets the refusal.
    auto item = ZKCropVideoEsecItem::videoItemWithURL(clip);
    ASSERT_TRUE(test::prepareAndWait(*item));
    // The bounds are inclusive: edges lying exactly on 0, 96 and 54 are accepted.
    item->cropVideoFrame = Rect(0, 0, 96, 54);
    auto builder = ZKCompositionEsecBuilderFactory().builderCompressVideoForTimelineWithType(timelineWith(item), 5);
    EXPECT_NE(builder->buildCompressVideoComposition(), nullptr);
    EXPECT_FALSE(builder->buildError);
}

} // namespace
