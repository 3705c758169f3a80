/*
 * Checks which thumbnail slots a timeline's strip asks for, in what order, when it asks again, and
 * what a slot holds once answered. A held image source logs the batches and answers when a test
 * tells it to, so requests can be looked at while still pending; one test uses the platform's
 * generator instead and compares drawn frame numbers. The path runs from the visible slot range
 * and the layer sets, through the request and its set of slots in flight, to the images in the
 * frame views. The last test turns to split markers, whose lines, labels and times are kept in
 * parallel lists.
 */
#include "TimelineTestSupport.h"

#include "timeline/FrameImageCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tov;
using namespace timelinetest;

namespace {

// A trim timeline whose container is 315 points wide (seven 45-point thumbnails) and
// 100 high, so its strip is 80 high: the 90 × 160 clip has 51 slots at the maximum
// zoom. Thumbnails come from a held source.
struct HeldTimeline {
    UITestDriver driver { Window::create({ 0, 0, 315, 400 }) };
    std::shared_ptr<HeldSource::Log> log = std::make_shared<HeldSource::Log>();
    std::shared_ptr<ZKVideoTimelineTrrmmView> view = ZKVideoTimelineTrrmmView::create({ 0, 0, 315, 136 });

    HeldTimeline()
    {
        driver.window().addSubview(view);
        // The factory has to be in place before the asset is loaded, because loading already sends
        // the first request and the log would miss it.
        strip().imageSourceFactory = HeldSource::factory(log);
        view->newWithAsset(numberedClip());
    }
    ~HeldTimeline() { view->stop(); }

    FrameImagesCore& strip() const { return view->timelineView()->strip(); }
    TimelineScrollerCore& scroller() const { return *view->timelineView()->scroller(); }
    // Turns a batch of times back into slot numbers. The index is dereferenced unchecked, so every
    // time must fall in a slot. A set forgets order and duplicates, which is why the order is
    // tested on the batch itself.
    std::set<int> slotsOf(const std::vector<MediaTime>& batch) const
    {
        std::set<int> slots;
        for (const auto& time : batch)
            slots.insert(*strip().indexForTime(time.seconds()));
        return slots;
    }
    // Maximum zoom with the visible slot range 10 to 20.
    void showSlots10To20()
    {
        // The width comes first because the layers are computed from it. The offset is then 15.5 ×
        // 45 = 697.5 points, the middle of slot 15, and the visible range reaches five slots to
        // either side of that one.
        scroller().setStripWidth(strip().maxWidth);
        strip().recomputeLayers();
        scroller().setContentOffset({ 15.5 * strip().thumbnailFrameSize.width, 0 });
    }
};

std::shared_ptr<Image> anImage()
{
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0x80);
    return Image::fromPixels(4, 4, pixels.data(), 16).value();
}

TEST(FrameStrip, RequestWindowsFollowTheLayerDepthAndMargin)
{
    HeldTimeline timeline;
    auto& strip = timeline.strip();
    EXPECT_EQ(strip.thumbnailFrameSize, (Size { 45, 80 }));
    EXPECT_EQ(strip.frameImagesArray().size(), 51u);
    timeline.showSlots10To20();
    ASSERT_EQ(strip.visibleIndexRange(), (std::pair<int, int> { 10, 20 }));

    std::set<int> all;
    for (int i = 0; i < 51; ++i)
        all.insert(i);
    enum Layer { Upon,
        Below,
        Deep };
    struct Case {
        const char* name;
        Layer layer;
        int depth;
        float margin;
        std::set<int> expected;
    };
    auto range = [](int from, int to) {
        std::set<int> out;
        for (int i = from; i <= to; ++i)
            out.insert(i);
        return out;
    };
    // The margin counts in spans of the visible range, last minus first, here 20 - 10 = 10 slots.
    // A margin of 2 gives -10 to 40, cut off at slot 0; a margin of 1 gives 0 to 30. At depth 2
    // the deep layer is asked for 14 to 16, around the middle slot 15, while the below layer gets
    // no request in either of its cases.
    const Case cases[] = {
        { "reload", Upon, 0, 2, range(0, 40) },
        { "pinch step", Upon, 2, 0, range(10, 20) },
        { "pinch step", Below, 2, 0, {} },
        { "pinch step", Deep, 2, 0, range(14, 16) },
        { "pinch end", Upon, 0, 1, range(0, 30) },
        { "pinch end", Below, 0, 1, {} },
        { "scroll end", Upon, 0, 0, range(10, 20) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " layer " + std::to_string(c.layer));
        // The layer under test gets all 51 slots and the others none, so the window alone decides
        // the batch. Clearing requesting matters too: slots still marked from the previous case
        // would count as in flight and be left out.
        strip.uponFrames = c.layer == Upon ? all : std::set<int> {};
        strip.belowFrames = c.layer == Below ? all : std::set<int> {};
        strip.deepFrames = c.layer == Deep ? all : std::set<int> {};
        strip.requesting.clear();
        timeline.log->batches.clear();
        strip.requestVisibleImages(c.depth, c.margin, 0);
        // With nothing to ask for, no batch is sent, not even an empty one, so there is no first
        // batch for the checks below.
        if (c.expected.empty()) {
            EXPECT_TRUE(timeline.log->batches.empty());
            continue;
        }
        ASSERT_EQ(timeline.log->batches.size(), 1u) << "one batch per request";
        EXPECT_EQ(timeline.slotsOf(timeline.log->batches[0]), c.expected);
        // The visible slots 10 to 20 come first, then the margins, each in ascending order.
        const auto& batch = timeline.log->batches[0];
        const auto visible = [&](const MediaTime& time) {
            const int slot = *strip.indexForTime(time.seconds());
            return slot >= 10 && slot <= 20;
        };
        // partition_point searches by halves and relies on the visible slots being in front;
        // none_of then looks at the remainder one by one. The range 10 to 20 holds 11 slots, but
        // the deep batch of 14 to 16 has three, and min(11, 3) = 3 puts that whole batch in the
        // visible part.
        const auto margins = std::partition_point(batch.begin(), batch.end(), visible);
        EXPECT_TRUE(std::none_of(margins, batch.end(), visible)) << "the visible slots are asked first";
        EXPECT_EQ(margins - batch.begin(), static_cast<std::ptrdiff_t>(std::min<size_t>(11, batch.size())));
        const auto ascending = [](const MediaTime& a, const MediaTime& b) { return a.seconds() < b.seconds(); };
        EXPECT_TRUE(std::is_sorted(batch.begin(), margins, ascending) && std::is_sorted(margins, batch.end(), ascending))
            << "each part in ascending order";
    }
}

TEST(FrameStrip, AnImageIsFetchedAgainOnlyAfterAZoomInOfMoreThanAFifth)
{
    HeldTimeline timeline;
    auto& strip = timeline.strip();
    timeline.showSlots10To20();
    // Slot 15 is the sole candidate and lies in the visible range, so whether a batch goes out
    // tells what was decided for that one image.
    strip.uponFrames = { 15 };
    strip.belowFrames.clear();
    strip.deepFrames.clear();
    strip.requesting.clear();
    auto& view = *strip.frameImagesArray()[15];
    struct Case {
        double current;
        bool refetch;
    };
    // The image came with a tolerance of 10. 10 / 8 = 1.25 is a zoom of more than a fifth, so the
    // image is fetched again; 10 / 8.5 is about 1.18, and the image stays, as it does at an equal
    // tolerance.
    const Case cases[] = { { 8.0, true }, { 8.5, false }, { 10, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        view.setImage(anImage());
        view.tolerance = 10;
        strip.timeTolerance = MediaTime::makeWithSeconds(c.current, 100);
        strip.requesting.clear();
        timeline.log->batches.clear();
        strip.requestVisibleImages(0, 0, 0);
        EXPECT_EQ(!timeline.log->batches.empty(), c.refetch);
    }
}

TEST(FrameStrip, LateCancelledAndFailedAnswersFreeTheirSlotsAndFailedSlotsAreAskedAgain)
{
    HeldTimeline timeline;
    auto& strip = timeline.strip();
    ASSERT_EQ(timeline.log->sources.size(), 1u) << "the load asks for the visible thumbnails";
    // Slots are marked in flight when the request goes out and stay marked until their answers
    // come, whatever the result.
    const auto firstBatch = timeline.slotsOf(timeline.log->batches[0]);
    EXPECT_EQ(strip.requesting, firstBatch);

    // Scrolling while the answers are pending only lays out.
    timeline.scroller().setContentOffset({ 100, 0 });
    timeline.driver.runUntilIdle();
    EXPECT_EQ(timeline.log->sources.size(), 1u);
    EXPECT_FALSE(strip.subviews().empty());

    // A reload cancels; the cancelled answers arrive later and free their slots.
    strip.reloadFrames();
    EXPECT_EQ(timeline.log->cancels, 1);
    EXPECT_EQ(strip.pendingSourceCount(), 1u) << "the reload's own batch is all of its slots that were free";
    // Answering just this first source empties both requesting and the pending count. A cancelled
    // source therefore stays pending, and holds its slots, until its answers are in.
    timeline.log->sources[0]->answerAll(nullptr);
    timeline.driver.runUntilIdle();
    EXPECT_TRUE(strip.requesting.empty()) << "every slot of the first batch was answered";
    EXPECT_EQ(strip.pendingSourceCount(), 0u);

    // A failed slot is asked again by the next request that covers it.
    timeline.log->batches.clear();
    strip.requestVisibleImages(0, 0, 0);
    ASSERT_FALSE(timeline.log->batches.empty());
    // Null answers leave the slots without an image but no longer in flight, and so open to the
    // next request.
    timeline.log->sources.back()->answerAll(nullptr);
    timeline.driver.runUntilIdle();
    timeline.log->batches.clear();
    strip.requestVisibleImages(0, 0, 0);
    EXPECT_FALSE(timeline.log->batches.empty());

    // An image fades in and keeps the tolerance it came with.
    timeline.log->sources.back()->answerAll(anImage());
    timeline.driver.runUntilIdle();
    // Gives the fade time to finish; the alpha checked below is the one at its end.
    timeline.driver.advance(0.3);
    const auto [lo, hi] = strip.visibleIndexRange();
    // Zoomed out, the first visible slot need not be in the upper layer. lower_bound then finds
    // the next one after it, and that slot must exist for the dereference to be valid.
    const auto& shown = *strip.frameImagesArray()[strip.uponFrames.count(lo) ? lo : *strip.uponFrames.lower_bound(lo)];
    EXPECT_TRUE(shown.image());
    EXPECT_DOUBLE_EQ(shown.alpha(), 1);
    EXPECT_EQ(shown.tolerance, strip.timeTolerance.seconds());
    (void)hi;
}

TEST(FrameStrip, ThumbnailsTakeTheTurnedTrackOrFourByThreeWithoutVideo)
{
    struct Case {
        const char* name;
        test::ClipSpec spec;
        Size expected;
    };
    test::ClipSpec turned;
    turned.width = 1920;
    turned.height = 1080;
    turned.seconds = 0.2;
    // A quarter turn: x becomes 1080 - y and y becomes x, where the 1080 moves the turned picture
    // back to positive coordinates. The track then shows as 1080 × 1920.
    turned.transform = AffineTransform::make(0, 1, -1, 0, 1080, 0);
    test::ClipSpec soundOnly;
    soundOnly.video = false;
    soundOnly.audioChannels = { 2 };
    // The height is fixed at 80 and the width follows the shape: 80 × 1080 / 1920 = 45 for the
    // turned track. Without video the shape is 640 × 480, about 106.67 points wide.
    const Case cases[] = { { "turned", turned, { 45, 80 } }, { "sound only", soundOnly, { 640.0 / 480 * 80, 80 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UITestDriver driver(Window::create({ 0, 0, 315, 400 }));
        auto view = ZKVideoTimelineTrrmmView::create({ 0, 0, 315, 136 });
        driver.window().addSubview(view);
        auto log = std::make_shared<HeldSource::Log>();
        view->timelineView()->strip().imageSourceFactory = HeldSource::factory(log);
        view->newWithAsset(Asset::createWithURL(test::makeClip(std::string(c.name) + ".mp4", c.spec)));
        EXPECT_NEAR(view->timelineView()->strip().thumbnailFrameSize.width, c.expected.width, 1e-9);
        EXPECT_DOUBLE_EQ(view->timelineView()->strip().thumbnailFrameSize.height, c.expected.height);
    }
}

// The platform's generator behind the strip: batches of several zoom levels in flight
// at once, one of them cancelled by a reload half-way, share one decoder. Every slot
// still gets the picture of its own time: on a clip where every picture is a key frame,
// the one within a frame of the slot's time.
TEST(FrameStrip, EachThumbnailIsThePictureOfItsSlotsTime)
{
    auto asset = numberedClip(1);
    UITestDriver driver(Window::create({ 0, 0, 315, 400 }));
    auto view = ZKVideoTimelineTrrmmView::create({ 0, 0, 315, 136 });
    driver.window().addSubview(view);
    view->newWithAsset(asset);
    auto& strip = view->timelineView()->strip();
    auto& scroller = *view->timelineView()->scroller();
    // A request reads the layers and the tolerance, so both are brought up to date with the new
    // width before it.
    scroller.setStripWidth(strip.maxWidth);
    strip.recomputeLayers();
    strip.updateTimeTolerance();
    strip.requestVisibleImages(0, 1, 0);
    // A reload while both batches are out cancels them; its own batch follows.
    strip.reloadFrames();
    // Zoom, layers and tolerance are set again so that the next requests are made at the maximum
    // zoom, whatever the reload left behind.
    scroller.setStripWidth(strip.maxWidth);
    strip.recomputeLayers();
    strip.updateTimeTolerance();
    scroller.setContentOffset({ strip.maxWidth / 2, 0 });
    strip.requestVisibleImages(0, 1, 0);
    scroller.setContentOffset({ strip.maxWidth, 0 });
    strip.requestVisibleImages(0, 0, 0);
    ASSERT_TRUE(test::runMainUntil([&] { return strip.pendingSourceCount() == 0; }));
    EXPECT_TRUE(strip.requesting.empty());
    int checked = 0;
    for (size_t i = 0; i < strip.frameImagesArray().size(); ++i) {
        const auto& image = strip.frameImagesArray()[i]->image();
        // Slots that were not asked for, or whose batch was cancelled, may have no image. The
        // count after the loop keeps the test from passing with nothing compared.
        if (!image)
            continue;
        SCOPED_TRACE(i);
        // The drawn number has eight bits: picture 256 reads 0.
        const double expected = std::fmod(strip.timeForIndex(static_cast<int>(i)) * 30, 256);
        // The numbers wrap at 256, so the distance is taken the short way round. For an expected
        // 255.6 and a picture reading 0, off is 255.6 and 256 - 255.6 = 0.4 passes.
        const double off = std::fabs(test::readFrameNumber(*image) - expected);
        EXPECT_LE(std::min(off, 256 - off), 1) << "picture " << test::readFrameNumber(*image) << " for " << expected;
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the middle and the end of the clip at the maximum zoom";
    view->stop();
}

TEST(FrameStrip, SplitMarkersCarryTheirTagLabelAndTime)
{
    UITestDriver driver(Window::create({ 0, 0, 315, 400 }));
    auto view = ZKOSVideoTimelineDoesView::create({ 0, 0, 315, 100 });
    driver.window().addSubview(view);
    view->timelineView()->strip().imageSourceFactory = HeldSource::factory(std::make_shared<HeldSource::Log>());
    view->newWithAsset(numberedClip());
    // static_cast checks nothing at run time: it holds as long as the split view builds its strip
    // as a ZKOSFrameImagesDoesView.
    auto& strip = static_cast<ZKOSFrameImagesDoesView&>(view->timelineView()->strip());
    EXPECT_DOUBLE_EQ(strip.thumbnailFrameSize.height, 64) << "split thumbnails are 64 points high in an 80-point strip";
    EXPECT_DOUBLE_EQ(strip.frame().size.height, 80);

    // A marker takes its label and time from currentTime, not from its x, so the two are set
    // independently here. The label rounds: 6.5 reads 7 and 2.2 reads 2.
    view->currentTime = 6.5;
    EXPECT_EQ(strip.addMarker({ 123.9, 0 }), 123);
    ASSERT_EQ(strip.splitViewText.size(), 1u);
    EXPECT_EQ(strip.splitViewText[0]->text(), "7");
    // The tag drops the fraction of x, but the frames keep it. The 14-point label is centred on
    // the line's left edge, 123.9 - 7 = 116.9, and ends at 66 + 14 = 80, the bottom of the strip.
    EXPECT_EQ(strip.splitViewText[0]->frame(), (Rect { 116.9, 66, 14, 14 }));
    EXPECT_EQ(strip.splitView[0]->frame(), (Rect { 123.9, 0, 2, 67 }));
    view->currentTime = 2.2;
    // 123.2 truncates to 123 as well, so two markers now share one tag.
    strip.addMarker({ 123.2, 0 });
    view->currentTime = 3;
    strip.addMarker({ 50, 0 });

    strip.removeMarker(7);
    EXPECT_EQ(strip.splitView.size(), 3u) << "no marker has that tag";
    // Line, label and time have to go from the same position in their lists, or the markers left
    // would show each other's label and time.
    strip.removeMarker(123);
    ASSERT_EQ(strip.splitView.size(), 2u);
    EXPECT_EQ(strip.splitPointX, (std::vector<double> { 2.2, 3 })) << "the first marker with the tag went, with its time";
    EXPECT_EQ(strip.splitViewText[0]->text(), "2");
    EXPECT_EQ(strip.splitView[0]->frame().origin.x, 123.2);
    EXPECT_EQ(strip.splitView[0]->superview().get(), &strip);
}

}
