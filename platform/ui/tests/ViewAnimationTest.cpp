/*
 * Checks that an animated change sets a view's model at once while the layer's presentation values
 * travel there over time, and that completions report how the travel ended. Time moves only when a
 * test advances the main run loop, so in-between values can be checked at chosen instants. Timing
 * curves, springs, rendering and the display link's frame ticks are covered the same way.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(ViewAnimation, PresentationIsHalfWayWhileTheModelIsAlreadyFinal)
{
    auto view = View::create(Rect(0, 0, 100, 100));
    int completions = 0;
    bool finished = false;
    // Half a second into a one-second linear move from x 0 to x 200 gives 100. The later step of
    // 0.6 brings the total to 1.1 seconds, just past the end, where the completion is due.
    ViewAnimation::animate(
        1.0, 0, TimingCurve::linear(), [&] { view->setFrame(Rect(200, 0, 100, 100)); },
        [&](bool f) {
            ++completions;
            finished = f;
        });
    EXPECT_EQ(view->frame(), Rect(200, 0, 100, 100)) << "the model changes at once";
    RunLoop::main().advance(0.5);
    EXPECT_EQ(view->presentationFrame(), Rect(100, 0, 100, 100));
    EXPECT_EQ(view->frame(), Rect(200, 0, 100, 100));
    EXPECT_EQ(completions, 0);
    RunLoop::main().advance(0.6);
    EXPECT_EQ(view->presentationFrame(), Rect(200, 0, 100, 100));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    RunLoop::main().advance(5);
    EXPECT_EQ(completions, 1) << "completion runs once";
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST(ViewAnimation, CurvesShapeTheInBetweenValues)
{
    struct Case {
        const char* name;
        TimingCurve curve;
        double low, high;
    };
    // At half time the symmetric curves are exactly half way, while ease in lags and ease out
    // leads by a mirrored amount. The ends are compared without tolerance below, so an animation
    // starts and lands on its exact values.
    const Case cases[] = {
        { "linear", TimingCurve::linear(), 0.5, 0.5 },
        { "ease in", TimingCurve::easeIn(), 0.25, 0.35 },
        { "ease out", TimingCurve::easeOut(), 0.65, 0.75 },
        { "ease in-out", TimingCurve::easeInOut(), 0.5, 0.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.curve.progress(0.5, 1), c.low - 1e-6);
        EXPECT_LE(c.curve.progress(0.5, 1), c.high + 1e-6);
        EXPECT_EQ(c.curve.progress(0, 1), 0);
        EXPECT_EQ(c.curve.progress(1, 1), 1);
    }
}

TEST(ViewAnimation, ASpringOvershootsAndSettlesOnItsTarget)
{
    auto view = View::create(Rect(0, 0, 10, 10));
    bool done = false;
    // The frame starts with its centre at x 5, so the spring travels 100 points to 105.
    ViewAnimation::animateWithSpring(
        1.0, 0, 0.3, 0, [&] { view->setCenter({ 105, 5 }); }, [&](bool) { done = true; });
    double furthest = 0;
    // An overshoot exists only between start and end, so the position is sampled at each of 60
    // frames. Passing 110 means going more than 5 points beyond the target.
    for (int i = 0; i < 60; ++i) {
        RunLoop::main().advance(1.0 / 60);
        furthest = std::max(furthest, view->layer()->presentationPosition().x);
    }
    EXPECT_GT(furthest, 110) << "a lightly damped spring passes its target";
    // The 60 steps add up to about one second; the extra tenth absorbs rounding and carries the
    // animation past its end.
    RunLoop::main().advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(view->layer()->presentationPosition(), (Point { 105, 5 }));
    // Near the end the spring is already within a point of the target.
    EXPECT_NEAR(TimingCurve::spring(0.3, 0).progress(0.95, 1), 1, 0.01);
    EXPECT_NEAR(TimingCurve::spring(1, 0).progress(0.95, 1), 1, 0.01);
}

TEST(ViewAnimation, DelayHoldsTheStartAndReplacingAnAnimationReportsUnfinished)
{
    auto view = View::create(Rect(0, 0, 10, 10));
    std::vector<bool> results;
    ViewAnimation::animate(
        1.0, 0.5, TimingCurve::linear(), [&] { view->setAlpha(0); }, [&](bool f) { results.push_back(f); });
    // At 0.4 seconds the 0.5 second delay still holds the opacity at 1. Another 0.6 makes 1.0,
    // half a second into the fade, hence 0.5.
    RunLoop::main().advance(0.4);
    EXPECT_EQ(view->layer()->presentationOpacity(), 1);
    RunLoop::main().advance(0.6);
    EXPECT_DOUBLE_EQ(view->layer()->presentationOpacity(), 0.5);
    // Animating the same property again ends the first animation, whose completion gets false. The
    // new one runs from the shown 0.5 to 1, so it stands at 0.75 half way, not at the 0.5 it would
    // have if it started from the model's 0.
    ViewAnimation::animate(
        1.0, 0, TimingCurve::linear(), [&] { view->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(results, (std::vector<bool> { false })) << "the first was cut short";
    RunLoop::main().advance(0.5);
    EXPECT_DOUBLE_EQ(view->layer()->presentationOpacity(), 0.75) << "the second starts from where the first was";
    RunLoop::main().advance(0.6);
    EXPECT_EQ(results, (std::vector<bool> { false, true }));

    bool ranWithoutChanges = false;
    // A block that changes nothing leaves no animation to wait for, yet its completion must still
    // run, and with true.
    ViewAnimation::animate(
        1.0, [] {}, [&](bool f) { ranWithoutChanges = f; });
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ranWithoutChanges);
    ViewAnimation::performWithoutAnimation([&] { view->setAlpha(0.2); });
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST(ViewAnimation, RenderingShowsThePresentationValues)
{
    auto window = Window::create(Rect(0, 0, 200, 100));
    window->setBackgroundColor(Color::white());
    auto box = View::create(Rect(0, 0, 50, 100));
    box->setBackgroundColor(Color::red());
    window->addSubview(box);
    ViewAnimation::animate(1.0, 0, TimingCurve::linear(), [&] { box->setFrame(Rect(150, 0, 50, 100)); });
    // Half way, the box covers x 75 to 125. The probe at 100 is inside it, while 10 lies in the
    // starting frame and 175 in the final one, so drawing either of those instead would fail.
    RunLoop::main().advance(0.5);
    auto s = HeadlessHost::render(*window, 1).releaseValue();
    EXPECT_EQ(s->colorAt({ 100, 50 }), Color::red());
    EXPECT_EQ(s->colorAt({ 10, 50 }), Color::white());
    EXPECT_EQ(s->colorAt({ 175, 50 }), Color::white());
}

TEST(DisplayLink, TicksEveryFrameUntilInvalidatedFromItsCallback)
{
    std::vector<double> stamps;
    // The main run loop is shared by the tests, so stamps are taken relative to its current time
    // rather than to zero.
    const double start = RunLoop::main().now();
    auto link = DisplayLink::create([&](DisplayLink& l) {
        stamps.push_back(l.timestamp() - start);
        if (stamps.size() == 3)
            l.invalidate();
    });
    link->start();
    RunLoop::main().advance(1);
    ASSERT_EQ(stamps.size(), 3u);
    // The first tick comes one frame after the start, so the third is at 3/60. No timer may remain
    // once the callback has invalidated its link.
    EXPECT_NEAR(stamps[2], 3.0 / 60, 1e-9);
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);

    int ticks = 0;
    auto dropped = DisplayLink::create([&](DisplayLink&) { ++ticks; });
    dropped->start();
    // The test holds the only reference it knows of, so this shows that a running link is not kept
    // alive by the run loop.
    dropped.reset();
    RunLoop::main().advance(1);
    EXPECT_EQ(ticks, 0) << "the last reference gone, the link stops";
}
