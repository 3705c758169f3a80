// The trim timeline as a screen uses it, driven through the UI test driver: a
// receiver that reads the range at every report, knob drags, a knob-and-strip pinch
// and playback looping in the chosen range; and headless pictures of the frame.

#include "TimelineTestSupport.h"

#include "timeline/TrimKnobCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/ui/Snapshot.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tov;
using namespace timelinetest;

namespace {

// What a screen does with the reports: reads the range through the timeline.
class ReadingReceiver final : public ZKTimelinePlayStatusTrrmmReceiver {
public:
    std::weak_ptr<ZKVideoTimelineTrrmmView> timeline;
    double start { -1 };
    double end { -1 };
    int trimReports { 0 };
    void videoTimelineStopped() override { }
    void videoTimelineMoved() override { }
    void videoTimelineTrimChanged() override
    {
        ++trimReports;
        if (auto view = timeline.lock()) {
            start = view->currentTrimStart();
            end = view->currentTrimEnd();
        }
    }
};

struct TimelineScreen {
    UITestDriver driver { Window::create({ 0, 0, 390, 300 }) };
    std::shared_ptr<ZKVideoTimelineTrrmmView> view = ZKVideoTimelineTrrmmView::create({ 0, 150, 390, 136 });
    std::shared_ptr<ReadingReceiver> receiver = std::make_shared<ReadingReceiver>();

    TimelineScreen()
    {
        driver.window().addSubview(view);
        receiver->timeline = view;
        view->playStatusReceiver = receiver;
        view->timelineView()->strip().imageSourceFactory = HeldSource::factory(std::make_shared<HeldSource::Log>());
        view->newWithAsset(numberedClip());
        view->setTrimIsEnabled(true);
        view->setTrimWithStartEnd(0, 10);
        view->moveToAnimate(5, false);
        driver.runUntilIdle();
    }
    ~TimelineScreen() { view->stop(); }

    TrimRangeCore& range() const { return view->timelineView()->trimView(); }
    Point atX(double x) const { return view->timelineView()->convertPointToView({ x, 60 }, nullptr); }
    Point onKnob(const TrimKnobCore& knob) const { return atX(knob.frame().origin.x + 15); }
    double screenOf(double time) const { return range().stripToScreenPosition(range().timeToStripPosition(time)); }
};

TEST(TrimTimelineScreen, KnobDragsReachTheReceiverAndPlaybackLoopsInTheNewRange)
{
    TimelineScreen screen;
    auto& range = screen.range();
    auto end = range.endKnob;
    // The end knob's time point lies 10 points left of where the finger lands.
    const Point from = screen.onKnob(*end);
    const double target = screen.screenOf(6) + 0.5 + 10;
    screen.driver.drag(from, screen.atX(target), 0.3, 10);
    EXPECT_GT(screen.receiver->trimReports, 0);
    EXPECT_EQ(screen.receiver->start, 0);
    EXPECT_NEAR(screen.receiver->end, 6, range.stripPositionToTime(1));
    EXPECT_EQ(screen.view->leftLabel()->text(), "Start 0:00");
    EXPECT_EQ(screen.view->middleLabel()->text(), "0:06");
    EXPECT_EQ(screen.view->rightLabel()->text(), "Tail 0:06");

    // The start knob dragged past the end knob takes the end's role.
    auto start = range.startKnob;
    screen.driver.drag(screen.onKnob(*start), screen.atX(screen.screenOf(6) + 40), 0.3, 10);
    screen.driver.advance(0.3);
    EXPECT_EQ(range.endKnob, start);
    EXPECT_EQ(range.startKnob, end);
    EXPECT_NEAR(screen.receiver->start, end->knobTimePoint, 1e-9);
    EXPECT_NEAR(screen.receiver->end, start->knobTimePoint, 1e-9);

    // One finger on a knob, one on the strip: the strip zooms.
    const double width = screen.view->timelineView()->strip().frame().size.width;
    const Point knobPoint = screen.onKnob(*range.startKnob);
    const Point stripPoint = screen.atX(knobPoint.x + 120);
    auto a = screen.driver.touchDown(knobPoint);
    auto b = screen.driver.touchDown(stripPoint);
    for (int step = 1; step <= 8; ++step) {
        screen.driver.touchMove({ { a, { knobPoint.x - 8 * step, knobPoint.y } }, { b, { stripPoint.x + 8 * step, stripPoint.y } } });
        screen.driver.advance(0.02);
    }
    screen.driver.touchUp({ a, b });
    screen.driver.advance(0.3);
    EXPECT_GT(screen.view->timelineView()->strip().frame().size.width, width);

    // Playback loops inside the range.
    const double loopStart = screen.view->currentTrimStart();
    const double loopEnd = screen.view->currentTrimEnd();
    ASSERT_LT(loopEnd - loopStart, 2);
    screen.view->repeatOn = true;
    screen.view->moveToAnimate(loopStart, false);
    screen.view->play();
    auto player = screen.view->player();
    bool reachedEnd = false;
    bool looped = false;
    ASSERT_TRUE(stepUntil({ player }, [&] {
        const double now = screen.view->currentTime;
        if (now >= loopEnd - 0.1)
            reachedEnd = true;
        if (reachedEnd && now < loopStart + 0.3)
            looped = true;
        return looped;
    })) << "played from "
        << loopStart << " to " << loopEnd;
    EXPECT_TRUE(screen.view->playing);
}

// Pictures: the window's colour shows through everything the timeline leaves clear.
double channelDistance(const Color& a, const Color& b)
{
    const auto x = a.rgba();
    const auto y = b.rgba();
    return std::max({ std::abs(x.red - y.red), std::abs(x.green - y.green), std::abs(x.blue - y.blue) });
}

Color over(const Color& top, double alpha, const Color& below)
{
    const auto t = top.rgba();
    const auto u = below.rgba();
    return Color::fromRGBA(t.red * alpha + u.red * (1 - alpha), t.green * alpha + u.green * (1 - alpha), t.blue * alpha + u.blue * (1 - alpha));
}

std::unique_ptr<Snapshot> shoot(UITestDriver& driver, const std::string& name)
{
    auto shot = driver.screenshot(1);
    if (shot.isError())
        return nullptr;
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.value()->writePNG(std::string(folder) + "/" + name + ".png");
    return shot.releaseValue();
}

TEST(TrimTimelineScreen, TheFrameIsSolidOrangeInViewFaintAtAnEdgeAndHalfStrengthWhenDisabled)
{
    TimelineScreen screen;
    screen.driver.window().setBackgroundColor(Color::fromRGBA(0.2, 0.3, 0.5));
    const Color orange = Color::fromHSB(0.1, 0.8, 1.0, 1.0);
    auto& range = screen.range();
    // Container from window y 186; the bars run its full height, the borders 3 high.
    const double top = 186;
    screen.view->setTrimWithStartEnd(2, 8);
    screen.view->setTrimmerIsHidden(true);
    auto bare = shoot(screen.driver, "trim-range-bare");
    screen.view->setTrimmerIsHidden(false);
    screen.range().layoutKnobs();
    auto solid = shoot(screen.driver, "trim-range-solid");
    ASSERT_TRUE(bare && solid);
    const double s = screen.screenOf(2);
    const double e = screen.screenOf(8);
    // The play-head and its pill stand over the middle; the borders are probed left of them.
    struct Probe {
        const char* what;
        Point at;
    };
    for (const Probe& p : { Probe { "start bar", { s - 10, top + 50 } }, Probe { "end bar", { e + 10, top + 50 } },
             Probe { "top border", { s + 15, top + 1 } }, Probe { "bottom border", { s + 15, top + 98 } } }) {
        SCOPED_TRACE(p.what);
        EXPECT_LT(channelDistance(solid->colorAt(p.at), orange), 0.02);
    }
    EXPECT_LT(channelDistance(solid->colorAt({ s + 15, top + 50 }), bare->colorAt({ s + 15, top + 50 })), 0.01) << "the hole";
    EXPECT_LT(channelDistance(solid->colorAt({ s - 40, top + 50 }), bare->colorAt({ s - 40, top + 50 })), 0.01) << "outside";

    // A range running off the right edge: a faint handle at the edge instead of the bar.
    screen.view->moveToAnimate(1, false);
    screen.view->setTrimWithStartEnd(4, 10);
    auto faint = shoot(screen.driver, "trim-range-edge");
    ASSERT_TRUE(faint);
    EXPECT_EQ(range.endKnob->knobPositionOnScreen, 370);
    const Point marker { 380, top + 50 };
    EXPECT_LT(channelDistance(faint->colorAt(marker), over(orange, 0.3, bare->colorAt(marker))), 0.02);
    EXPECT_LT(channelDistance(faint->colorAt({ 360, top + 1 }), orange), 0.02) << "the border runs on to the edge";

    // Disabled: the whole frame at half strength.
    screen.view->moveToAnimate(5, false);
    screen.view->setTrimWithStartEnd(2, 8);
    screen.view->setTrimIsEnabled(false);
    auto disabled = shoot(screen.driver, "trim-range-disabled");
    ASSERT_TRUE(disabled);
    const Point bar { s - 10, top + 50 };
    EXPECT_LT(channelDistance(disabled->colorAt(bar), over(orange, 0.5, bare->colorAt(bar))), 0.02);
}

}
