/*
 * Builds small clips with a chosen orientation, sound and title, then checks what timeline items
 * read from them. The first test prepares each item and follows its time range from invalid to the
 * whole asset; the second turns crop rectangles into an output size, an offset and a transform.
 * The last one needs no media: its paths point at nothing and its ranges are set by hand, so
 * transition arithmetic, equality and the simple-timeline check run on plain values.
 */
#include "EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"

#include "editing/engine/ZKAudioEsecItem.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/engine/ZKTimelineEsec.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// At 600 units a second the values used here are whole: 0.25 s is 150 units. That lets the tests
// compare times with EXPECT_EQ instead of a tolerance.
MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

TEST(ZKVideoEsecItem, PreparationLoadsTheUprightSizeTitleAndWholeRange)
{
    test::ClipSpec plain;
    plain.seconds = 0.5;
    plain.audioChannels = { 1 };
    test::ClipSpec quarter = plain;
    // Maps stored (x, y) to (90 - y, x). The 160 × 90 picture then fills 90 × 160 from the origin;
    // without the 90 it would lie at negative x.
    quarter.transform = AffineTransform::make(0, 1, -1, 0, 90, 0);
    test::ClipSpec half = plain;
    // Maps (x, y) to (160 - x, 90 - y), so the sides keep their length and only the corners trade
    // places.
    half.transform = AffineTransform::make(-1, 0, 0, -1, 160, 90);
    test::ClipSpec sound = plain;
    sound.video = false;
    std::string corrupt = test::temporaryPath("corrupt.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before an
    // item opens the path.
    std::ofstream(corrupt) << "this is no video at all";

    struct Case {
        const char* name;
        std::string path;
        bool prepared;
        Size size;
        std::string title;
    };
    const Case cases[] = {
        { "upright", test::makeClip("plain.mp4", plain), true, { 160, 90 }, "plain.mp4" },
        { "quarter turn swaps the size", test::makeClip("quarter.mp4", quarter), true, { 90, 160 }, "quarter.mp4" },
        { "half turn keeps it", test::makeClip("half.mp4", half), true, { 160, 90 }, "half.mp4" },
        { "sound only", test::makeClip("sound.mp4", sound), true, { 0, 0 }, "sound.mp4" },
        { "titled", test::withTitle(test::makeClip("source.mp4", plain), "titled.mp4", "Harbour at dusk"), true, { 160, 90 }, "Harbour at dusk" },
        { "corrupt", corrupt, false, { 0, 0 }, "corrupt.mp4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The URL form is used here, while the crop test passes a bare path; items have to take
        // both.
        auto item = ZKVideoEsecItem::videoItemWithURL("file://" + c.path);
        EXPECT_FALSE(item->prepared());
        // An invalid range is how an item says that it has not been loaded. The corrupt file has
        // to stay in this state after its failed preparation.
        EXPECT_FALSE(item->timeRange.isValid());
        EXPECT_EQ(test::prepareAndWait(*item), c.prepared);
        EXPECT_EQ(item->prepared(), c.prepared);
        EXPECT_EQ(item->timeRange.isValid(), c.prepared);
        if (c.prepared) {
            EXPECT_EQ(item->timeRange.start, MediaTime::zero());
            // Compared with the asset's own duration rather than 0.5 s, because encoding can make
            // the file a little longer or shorter than the clip asked for.
            EXPECT_EQ(item->timeRange.duration, item->asset()->duration());
            EXPECT_FALSE(item->isCompressVideoTrimmed());
            // Shortening the range by hand is what counts as trimming: 0.25 s out of about 0.5 s.
            // The range is public and there is no setter to call.
            item->timeRange.duration = seconds(0.25);
            EXPECT_TRUE(item->isCompressVideoTrimmed());
        }
        EXPECT_EQ(item->naturalSize().width, c.size.width);
        EXPECT_EQ(item->naturalSize().height, c.size.height);
        // Without a title in its metadata an item falls back on the file name, and this holds for
        // the corrupt file too, whose preparation fails.
        EXPECT_EQ(item->title(), c.title);
    }
}

TEST(ZKCropVideoEsecItem, CropValuesUseTheRectangleUnchangedOrTheWholePicture)
{
    test::ClipSpec spec;
    spec.seconds = 0.3;
    spec.transform = AffineTransform::make(0, 1, -1, 0, 90, 0);
    // The item is not prepared explicitly here, yet the sizes below must already be the upright
    // ones.
    auto item = ZKCropVideoEsecItem::videoItemWithURL(test::makeClip("portrait.mp4", spec));
    // The factory has to return the subclass pointer; one inherited unchanged from the base would
    // give a ZKVideoEsecItem without the crop methods.
    static_assert(std::is_same_v<decltype(item), std::shared_ptr<ZKCropVideoEsecItem>>);
    EXPECT_TRUE(item->cropVideoFrame.isEmpty());
    struct Case {
        Rect crop;
        Size size;
        Point offset;
    };
    // A rectangle with one side of 0 counts as no crop at all: the second row drops its origin
    // (10, 20) along with its size and yields the whole 90 × 160 picture.
    const Case cases[] = {
        { Rect(0, 0, 0, 0), { 90, 160 }, { 0, 0 } },
        { Rect(10, 20, 0, 50), { 90, 160 }, { 0, 0 } },
        { Rect(10, 20, 40, 50), { 40, 50 }, { 10, 20 } },
        // Not clamped to the frame.
        { Rect(60, 150, 80, 80), { 80, 80 }, { 60, 150 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crop.size.width);
        // One item serves all rows, so each call must fully replace the previous crop.
        item->setCropVideoFrame(c.crop);
        EXPECT_EQ(item->naturalSizeAfterCompressVideoCrop().width, c.size.width);
        EXPECT_EQ(item->naturalSizeAfterCompressVideoCrop().height, c.size.height);
        EXPECT_EQ(item->cropOffsetAfterCrop().x, c.offset.x);
        EXPECT_EQ(item->cropOffsetAfterCrop().y, c.offset.y);
        // The stored corner that shows upright at the crop origin lands on (0, 0).
        Point upright = AffineTransform::make(0, 1, -1, 0, 90, 0).invert().apply(c.offset);
        // For the crop at (10, 20) the inverse gives the stored point (20, 80). The turn takes it
        // back to (90 - 80, 20) = (10, 20), and the crop's shift then has to bring it to (0, 0).
        Point moved = item->finalTrasformForCompressVideoAfterCurrentCrop().apply(upright);
        EXPECT_NEAR(moved.x, 0, 1e-9);
        EXPECT_NEAR(moved.y, 0, 1e-9);
    }
}

TEST(ZKTimelineEsec, TransitionsEqualityAndSimpleTimelines)
{
    auto item = ZKVideoEsecItem::videoItemWithURL("/nowhere/clip.mp4");
    // Starting at 1 s rather than 0 tells source time from item time. Transition ranges count from
    // the item's own start, the playthrough range from the start of the source.
    item->timeRange = TimeRange::make(seconds(1), seconds(10));
    struct Case {
        const char* name;
        std::shared_ptr<ZKVideoEsecTransition> start;
        std::shared_ptr<ZKVideoEsecTransition> end;
        TimeRange startRange;
        TimeRange endRange;
        TimeRange playthrough;
    };
    // Keeps its 2 s duration while its type becomes 0, so the row that uses it shows that the type
    // alone switches a transition off.
    auto none = ZKVideoEsecTransition::disolveTransitionWithCompressVideoDuration(seconds(2));
    none->type = 0;
    // In the last row the item covers 1 to 11 s of its source. A 2 s start transition moves the
    // playthrough start to 1 + 2 = 3 s, and both transitions leave 10 - 2 - 1 = 7 s. The end
    // transition begins at 10 - 1 = 9 s.
    const Case cases[] = {
        { "no transitions", nullptr, nullptr, TimeRange::make(seconds(0), seconds(0)), TimeRange::make(seconds(10), seconds(0)), item->timeRange },
        { "type 0 counts as none", none, none, TimeRange::make(seconds(0), seconds(0)), TimeRange::make(seconds(10), seconds(0)), item->timeRange },
        { "dissolve in, push out", ZKVideoEsecTransition::disolveTransitionWithCompressVideoDuration(seconds(2)),
            ZKVideoEsecTransition::pushTransitionWithCompressVideoDurationDirection(seconds(1), 3), TimeRange::make(seconds(0), seconds(2)),
            TimeRange::make(seconds(9), seconds(1)), TimeRange::make(seconds(3), seconds(7)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item->startTransition = c.start;
        item->endTransition = c.end;
        EXPECT_EQ(item->startTransitionTimeRange(), c.startRange);
        EXPECT_EQ(item->endTransitionTimeRange(), c.endRange);
        EXPECT_EQ(item->playthroughTimeRange(), c.playthrough);
    }
    auto dissolve = ZKVideoEsecTransition::videoTransition();
    EXPECT_EQ(dissolve->type, 1);
    EXPECT_FALSE(dissolve->duration.isValid());
    dissolve->setDirection(2);
    // Only a push has a direction. A dissolve ignores the one it was given and reads back INT_MAX
    // as "none".
    EXPECT_EQ(dissolve->direction(), INT_MAX);
    EXPECT_EQ(ZKVideoEsecTransition::pushTransitionWithCompressVideoDurationDirection(seconds(1), 2)->direction(), 2);

    // Equal by URL within the receiver's class and its subclasses.
    auto same = ZKVideoEsecItem::videoItemWithURL("/nowhere/clip.mp4");
    // A different range on purpose: neither equality nor the hash may depend on how the clip is
    // trimmed.
    same->timeRange = TimeRange::make(seconds(0), seconds(1));
    auto crop = ZKCropVideoEsecItem::videoItemWithURL("/nowhere/clip.mp4");
    auto audio = ZKAudioEsecItem::audioItemWithCompressVideoURL("/nowhere/clip.mp4");
    EXPECT_TRUE(item->isEqual(same));
    EXPECT_EQ(item->hash(), same->hash());
    EXPECT_TRUE(item->isEqual(crop));
    // Equality is not symmetric: the receiver's class decides. Swapping the two sides in a caller
    // can therefore change the answer.
    EXPECT_FALSE(crop->isEqual(item));
    EXPECT_FALSE(item->isEqual(audio));
    EXPECT_FALSE(item->isEqual(ZKVideoEsecItem::videoItemWithURL("/nowhere/other.mp4")));

    auto music = ZKAudioEsecItem::audioItemWithCompressVideoURL("/nowhere/music.m4a");
    auto ramped = ZKAudioEsecItem::audioItemWithCompressVideoURL("/nowhere/ramped.m4a");
    // A fade from volume 1 to 0 over the first second. Having this entry is the only thing besides
    // the URL that sets the item apart from the plain music.
    ramped->volumeAutomation = { ZKVolumeEsecAutomation::volumeAutomationWithCompressVideoTimeRangeStartVolumeEndVolume(TimeRange::make(seconds(0), seconds(1)), 1, 0) };
    struct Simple {
        const char* name;
        std::function<void(ZKTimelineEsec&)> fill;
        bool simple;
    };
    // Music alone keeps a timeline simple; one item with a volume ramp is enough to end that, even
    // when it stands behind one without. Voice-overs and images do not count against it, while a
    // transition or a title does.
    const Simple timelines[] = {
        { "empty", [](ZKTimelineEsec&) {}, true },
        { "voice-overs and images", [&](ZKTimelineEsec& t) { t.voiceOvers = { music }; t.imageItems = { item }; t.musicItems = { music }; }, true },
        { "a music ramp", [&](ZKTimelineEsec& t) { t.musicItems = { music, ramped }; }, false },
        { "a transition", [&](ZKTimelineEsec& t) { t.transitions = { dissolve }; }, false },
        { "a title", [&](ZKTimelineEsec& t) { t.titles = { item }; }, false },
    };
    for (const auto& c : timelines) {
        SCOPED_TRACE(c.name);
        // A fresh timeline for each row, so that nothing filled in by an earlier row carries over.
        ZKTimelineEsec timeline;
        c.fill(timeline);
        EXPECT_EQ(timeline.isCompressVideoSimpleTimeline(), c.simple);
    }
}

} // namespace
