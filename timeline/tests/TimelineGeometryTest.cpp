/*
 * Tests the arithmetic of the timeline without loading a clip: zoom levels and the curve that
 * pulls a pinch towards them, the slots in each thumbnail layer, the time texts and the ruler's
 * label steps. Widths and thumbnail sizes are written straight into the views, so a test must set
 * what a calculation reads before it calls it. Zoom levels are the maximum width divided or
 * multiplied by powers of two, and the layers and the ruler step by powers of two as well.
 */
#include "timeline/TimelineContainerCore.h"
#include "timeline/ZKFrameImagesTrrmmView.h"
#include "timeline/ZKTimelineTrrmmMeasure.h"
#include "timeline/ZKTimelineTrrmmScroller.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "timeline/CenterLineCore.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

namespace {

TEST(TimelineGeometry, SnappedWidthRoundsToTheNearestZoomLevel)
{
    struct Case {
        double width;
        double expected;
    };
    // 707.107 lies a hair above 1000/√2 (L = 1.4999996), so it rounds down to 1000;
    // 707.1 lies below it and rounds up.
    const Case cases[] = { { 300, 250 }, { 707.1, 500 }, { 707.107, 1000 }, { 712.025, 1000 }, { 1500, 2000 }, { 5000, 4000 }, { 1000, 1000 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(TimelineContainerCore::snappedWidth(c.width, 1000), c.expected);
    }
}

TEST(TimelineGeometry, TheDetentCurveBendsTowardsZoomLevelsAndStopsExactlyAtTheLimits)
{
    struct Case {
        double finger;
        double expected;
        double tolerance;
    };
    // 550 is drawn down towards 500, and 800, which lies past the halfway point of about 707, up
    // towards 1000. Levels and halfway points map to themselves. Outside 250 to 1000 the limit
    // itself comes back, hence the tolerance of 0.
    const Case cases[] = {
        { 550, 507.4, 0.05 },
        { 800, 879.3, 0.05 },
        { 500, 500, 1e-9 },
        { 1000, 1000, 1e-9 },
        { 1000 / std::sqrt(2.0), 1000 / std::sqrt(2.0), 1e-9 },
        { 200, 250, 0 },
        { 1200, 1000, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finger);
        EXPECT_NEAR(TimelineContainerCore::detentWidth(c.finger, 250, 1000), c.expected, c.tolerance);
    }
    double previous = 0;
    for (double finger = 250; finger <= 1000; finger += 1) {
        const double width = TimelineContainerCore::detentWidth(finger, 250, 1000);
        // Strictly greater: a flat stretch would fail too, as the strip would stand still under
        // moving fingers.
        EXPECT_GT(width, previous) << "the strip never shrinks while the fingers spread, at " << finger;
        previous = width;
    }
}

TEST(TimelineGeometry, LayersShowEveryFthSlotOnTopHalfWaySlotsBehindAndLoadQuarterSlotsAhead)
{
    auto scroller = ZKTimelineTrrmmScroller::create({ 0, 0, 390, 100 });
    auto& strip = *scroller->frameImagesView();
    // The views are built from these two values, so they come first: 3000 / 100 = 30 steps, plus
    // one slot for the end, make 31.
    strip.thumbnailFrameSize = { 100, 80 };
    strip.maxWidth = 3000;
    strip.buildFrameViews();
    ASSERT_EQ(strip.frameImagesArray().size(), 31u);

    auto range = [](int from, int to, int step) {
        std::set<int> out;
        for (int i = from; i <= to; i += step)
            out.insert(i);
        return out;
    };
    struct Case {
        double width;
        std::set<int> upon, below, deep;
        size_t hidden;
    };
    // The step f is the first power of two not below maxWidth / width: 3000 / 1500 gives 2, 3000 /
    // 1499 is just over 2 and gives 4, 3000 / 700 gives 8. Slots behind and ahead lie between two
    // top slots, so at 1499 nothing after slot 28 is taken. Hidden is what top and below leave: 31
    // - 8 - 7 = 16.
    const Case cases[] = {
        { 3000, range(0, 30, 1), {}, {}, 0 },
        { 1500, range(0, 30, 2), range(1, 29, 2), {}, 0 },
        { 1499, range(0, 28, 4), range(2, 26, 4), range(1, 27, 2), 16 },
        { 700, { 0, 8, 16, 24 }, { 4, 12, 20 }, { 2, 6, 10, 14, 18, 22 }, 24 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        strip.setFrame({ 0, 0, c.width, 80 });
        const auto layers = strip.computeLayers();
        EXPECT_EQ(layers.upon, c.upon);
        EXPECT_EQ(layers.below, c.below);
        EXPECT_EQ(layers.deep, c.deep);
        EXPECT_EQ(layers.hidden.size(), c.hidden);
        for (int slot : layers.deep)
            EXPECT_TRUE(layers.hidden.count(slot)) << "deep slots stay out of view: " << slot;
    }
    strip.maxWidth = 0;
    EXPECT_TRUE(strip.computeLayers().upon.empty()) << "no duration yet, nothing shown";
}

TEST(TimelineGeometry, TextsOfTheBandThePlayheadAndTheRuler)
{
    struct Case {
        std::string actual;
        std::string expected;
    };
    // Hundredths are cut off, not rounded, so 75.678 ends in .67. No text has an hour part: 3725 s
    // is 62 × 60 + 5 and reads 62:05. A negative length gives dashes, and a time that is not a
    // number reads as zero.
    const Case cases[] = {
        { ZKVideoTimelineTrrmmView::formatMinutesSeconds(-1), "--:--" },
        { ZKVideoTimelineTrrmmView::formatMinutesSeconds(5), "0:05" },
        { ZKVideoTimelineTrrmmView::formatMinutesSeconds(45), "0:45" },
        { ZKVideoTimelineTrrmmView::formatMinutesSeconds(75), "1:15" },
        { ZKVideoTimelineTrrmmView::formatMinutesSeconds(600), "10:00" },
        { CenterLineCore::timeText(0), "00:00.00" },
        { CenterLineCore::timeText(75.678), "01:15.67" },
        { CenterLineCore::timeText(3600), "60:00.00" },
        { CenterLineCore::timeText(std::nan("")), "00:00.00" },
        { TimelineMeasureCore::labelText(3725), "62:05" },
        { TimelineMeasureCore::labelText(75 * 60), "75:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(TimelineGeometry, TheRulerLabelsPowerOfTwoSecondsMoreThan80PointsApart)
{
    auto scroller = ZKTimelineTrrmmScroller::create({ 0, 0, 390, 100 });
    auto& strip = *scroller->frameImagesView();
    auto& ruler = *scroller->measure();
    ruler.unitSize = 100;
    strip.maxWidth = 6000;
    struct Case {
        double stripWidth;
        double spacing;
        int seconds;
        bool dots;
    };
    // A 60 s video over 1,200 points: 20 points a second, doubled to 160.
    const Case cases[] = { { 1200, 160, 8, true }, { 6000, 100, 1, false }, { 3000, 100, 2, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stripWidth);
        // The strip starts at 195, half the 390-point width, and the content is wider than the
        // strip by that full width, so both ends can reach the play-head.
        strip.setFrame({ 195, 20, c.stripWidth, 80 });
        scroller->setContentSize({ 390 + c.stripWidth, 100 });
        const auto marks = ruler.rulerMarks(ruler.bounds());
        EXPECT_DOUBLE_EQ(marks.spacing, c.spacing);
        EXPECT_EQ(marks.secondsPerLabel, c.seconds);
        ASSERT_GE(marks.marks.size(), 3u);
        EXPECT_EQ(marks.marks[0].text, "00:00");
        EXPECT_EQ(marks.marks[1].text, TimelineMeasureCore::labelText(c.seconds));
        EXPECT_DOUBLE_EQ(marks.marks[0].x, 195) << "time 0 stands under the play-head at offset 0";
        EXPECT_DOUBLE_EQ(marks.marks[1].x - marks.marks[0].x, c.spacing);
        EXPECT_EQ(marks.marks[0].dots, c.dots);
    }
    strip.setFrame({ 195, 20, 0, 80 });
    EXPECT_TRUE(ruler.rulerMarks(ruler.bounds()).marks.empty()) << "a strip without width draws nothing";
}

}
