// Headless pictures of both timelines with real thumbnails. With
// TOVANIQUE_SCREENSHOT_DIR set, the PNGs are also written there to be looked at.

#include "TimelineTestSupport.h"

#include "timeline/FrameImageCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineMeasureCore.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/ui/Snapshot.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace tov;
using namespace timelinetest;

namespace {

const Color kWindowColor = Color::fromRGBA(0.2, 0.3, 0.5);

// Every top-layer thumbnail in view has its image (the half-way ones behind them are
// only fetched by a zoom).
bool thumbnailsIn(const FrameImagesCore& strip)
{
    for (int slot : strip.uponFrames) {
        const auto& view = strip.frameImagesArray()[slot];
        if (view->superview().get() == &strip && !view->image())
            return false;
    }
    return strip.pendingSourceCount() == 0;
}

std::unique_ptr<Snapshot> shoot(UITestDriver& driver, const std::string& name)
{
    auto shot = driver.screenshot(1);
    EXPECT_FALSE(shot.isError());
    if (shot.isError())
        return nullptr;
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.value()->writePNG(std::string(folder) + "/" + name + ".png");
    return shot.releaseValue();
}

double distanceBetween(const Color& first, const Color& second)
{
    const auto a = first.rgba();
    const auto b = second.rgba();
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The share of a row's points that differ clearly from the window's colour.
double coveredShare(const Snapshot& shot, double y, double fromX, double toX)
{
    int covered = 0;
    int total = 0;
    for (double x = fromX; x < toX; x += 1, ++total)
        covered += distanceBetween(shot.colorAt({ x, y }), kWindowColor) > 0.3;
    return double(covered) / total;
}

TEST(TimelineScreenshot, TheTrimTimelineShowsThumbnailsRulerLabelsAndThePlayheadPill)
{
    UITestDriver driver(Window::create({ 0, 0, 390, 200 }));
    driver.window().setBackgroundColor(kWindowColor);
    auto view = ZKVideoTimelineTrrmmView::create({ 0, 20, 390, 136 });
    driver.window().addSubview(view);
    view->newWithAsset(numberedClip());
    view->setTrimWithStartEnd(0, 4);
    auto& strip = view->timelineView()->strip();
    ASSERT_TRUE(test::runMainUntil([&] { return thumbnailsIn(strip); }));
    driver.advance(0.5);
    auto shot = shoot(driver, "timeline-trim");
    ASSERT_TRUE(shot);

    // Container from y 56 (band of 36 below the view's top at 20); ruler 20 high,
    // strip 80 below it.
    EXPECT_GT(coveredShare(*shot, 56 + 20 + 40, 196, 390), 0.7) << "thumbnails cover the strip right of the play-head";
    // The range starts at 0: its start handle covers the 20 points left of the play-head.
    EXPECT_LT(coveredShare(*shot, 56 + 20 + 40, 0, 170), 0.05) << "nothing before time 0";
    const auto pill = shot->colorAt({ 157, 56 + 10 }).rgba();
    EXPECT_GT(pill.red, 0.85);
    EXPECT_GT(pill.green, 0.85);
    EXPECT_GT(pill.blue, 0.85);
    // The second ruler label stands one spacing right of the play-head.
    const auto marks = view->timelineView()->measure().rulerMarks(view->timelineView()->measure().bounds());
    ASSERT_GE(marks.marks.size(), 2u);
    int dark = 0;
    for (double x = marks.marks[1].x - 15; x < marks.marks[1].x + 15; x += 1) {
        for (double y = 58; y < 74; y += 1) {
            const auto c = shot->colorAt({ x, y }).rgba();
            dark += c.red < 0.45 && c.green < 0.45 && c.blue < 0.45 && std::abs(c.blue - kWindowColor.rgba().blue) > 0.1;
        }
    }
    EXPECT_GT(dark, 10) << "label text drawn in dark grey";
    const auto band = shot->colorAt({ 5, 40 }).rgba();
    EXPECT_NEAR(band.red, 10.0 / 255, 0.02) << "the label band";
    view->stop();
}

TEST(TimelineScreenshot, TheSplitTimelineShowsItsMarkers)
{
    UITestDriver driver(Window::create({ 0, 0, 390, 140 }));
    driver.window().setBackgroundColor(kWindowColor);
    auto view = ZKOSVideoTimelineDoesView::create({ 0, 20, 390, 100 });
    driver.window().addSubview(view);
    view->newWithAsset(numberedClip());
    view->setTrimmerIsHidden(true);
    view->setTrimIsEnabled(false);
    view->moveTo(2, false);
    view->addSplitMarker();
    view->moveTo(4, false);
    view->addSplitMarker();
    auto& strip = static_cast<ZKOSFrameImagesDoesView&>(view->timelineView()->strip());
    ASSERT_TRUE(test::runMainUntil([&] { return thumbnailsIn(strip); }));
    driver.advance(0.5);
    auto shot = shoot(driver, "timeline-split");
    ASSERT_TRUE(shot);
    ASSERT_EQ(strip.splitView.size(), 2u);
    for (const auto& marker : strip.splitView) {
        const Rect onScreen = marker->convertRectToView(marker->bounds(), nullptr);
        SCOPED_TRACE(onScreen.origin.x);
        const auto c = shot->colorAt({ onScreen.origin.x + 1, onScreen.origin.y + 30 }).rgba();
        EXPECT_GT(c.red, 0.9);
        EXPECT_LT(c.green, 0.1);
    }
    // Thumbnails stop 64 points down the 80-point strip; the labels' band is below.
    const double stripLeft = strip.convertPointToView({ 0, 0 }, nullptr).x;
    EXPECT_GT(coveredShare(*shot, 20 + 20 + 30, stripLeft + 1, stripLeft + strip.frame().size.width), 0.7);
    EXPECT_LT(coveredShare(*shot, 20 + 20 + 70, stripLeft + 20, stripLeft + strip.frame().size.width), 0.3)
        << "under the 64-point thumbnails only the labels' band";
    view->stop();
}

}
