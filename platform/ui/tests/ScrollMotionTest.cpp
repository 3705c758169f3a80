/*
 * Drives a scroll motion frame by frame and checks where the content comes to rest. A motion is
 * started with begin, then step takes the current offset and returns the next one, which the
 * caller passes back in until isIdle. Limits, rate and bouncing are given anew at each step, so
 * they may change while the motion runs. The static helpers for paging and for the rubber band
 * need no motion and are checked against tables of values.
 */
#include "platform/ui/ScrollMotion.h"

#include "platform/ui/ScrollPhysics.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// A tall page: the content moves between 0 and 4520 vertically, not at all sideways.
const ScrollMotion::Limits kTall { { 0, 0 }, { 0, 4520 } };

// What a run did on the way as well as where it ended. Only y is tracked, because the limits used
// here leave x no room to move.
struct Journey {
    Point rest;
    double highest { 0 }; // the largest y the content reached on the way
    double lowest { 0 };
    int steps { 0 };
};

// Steps the motion at a fixed frame time until it rests (or gives up, failing).
Journey runToRest(ScrollMotion& motion, Point offset, const ScrollMotion::Limits& limits, double rate, bool bounces, double dt)
{
    // The extremes start at the first offset, not at 0; otherwise a run from 4300 that only went
    // up would report 0 as its lowest point.
    Journey run { offset, offset.y, offset.y, 0 };
    // The cap keeps a motion that does not settle from hanging the test: 100000 steps at 1/60 are
    // nearly 28 minutes of scrolling. A motion that is idle already takes no step, and its rest is
    // the starting offset.
    while (!motion.isIdle() && run.steps < 100000) {
        offset = motion.step(offset, limits, rate, bounces, dt);
        run.highest = std::max(run.highest, offset.y);
        run.lowest = std::min(run.lowest, offset.y);
        ++run.steps;
    }
    // An EXPECT and not an ASSERT, because ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(motion.isIdle()) << "the motion never came to rest";
    run.rest = offset;
    return run;
}

}

TEST(ScrollMotion, AFlingWithinTheContentRestsWherePhysicsSaysWhateverTheFrameRate)
{
    struct Case {
        double rate;
        double velocity;
        double dt;
    };
    // The first three cases differ only in frame time and have to end at the same offset within
    // 1e-6. That holds only if a step solves the decay for its whole duration; adding velocity
    // times dt would drift with the frame rate.
    for (const Case c : {
             Case { ScrollPhysics::kDecelerationRateNormal, 2000, 1.0 / 60 },
             Case { ScrollPhysics::kDecelerationRateNormal, 2000, 1.0 / 120 },
             Case { ScrollPhysics::kDecelerationRateNormal, 2000, 1.0 / 24 },
             Case { ScrollPhysics::kDecelerationRateFast, 2000, 1.0 / 60 },
             Case { ScrollPhysics::kDecelerationRateNormal, -1500, 1.0 / 60 },
         }) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " velocity " << c.velocity << " dt " << c.dt);
        // The start leaves 2000 points above and 2520 below. A fling that met an edge would end
        // there and not at the offset the physics gives.
        const Point start { 0, 2000 };
        ScrollMotion motion;
        motion.begin(start, { 0, c.velocity }, kTall, std::nullopt);
        ASSERT_FALSE(motion.isIdle());
        const Journey run = runToRest(motion, start, kTall, c.rate, true, c.dt);
        EXPECT_NEAR(run.rest.y, ScrollPhysics::restingOffset(start.y, c.velocity, c.rate), 1e-6);
        EXPECT_EQ(run.rest.x, 0);
    }
}

TEST(ScrollMotion, AFlingAcrossAnEdgeOvershootsAndReturnsWhenBouncingAndStopsDeadOtherwise)
{
    struct Case {
        double start;
        double velocity;
        bool bounces;
        double edge;
    };
    for (const Case c : {
             Case { 4300, 3000, true, 4520 },
             Case { 4300, 3000, false, 4520 },
             Case { 200, -3000, true, 0 },
             Case { 200, -3000, false, 0 },
         }) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " at " << c.velocity << (c.bounces ? " bouncing" : " not bouncing"));
        ScrollMotion motion;
        motion.begin({ 0, c.start }, { 0, c.velocity }, kTall, std::nullopt);
        const Journey run = runToRest(motion, { 0, c.start }, kTall, ScrollPhysics::kDecelerationRateNormal, c.bounces, 1.0 / 60);
        // Exact equality: the spring has to finish by landing on the edge, not merely come close
        // to it.
        EXPECT_EQ(run.rest.y, c.edge) << "rests exactly on the edge";
        // Positive means past the edge at either end. A highest point of 4560 against the edge at
        // 4520 would give 40, and a lowest of -40 against 0 gives 40 too.
        const double overshoot = c.velocity > 0 ? run.highest - c.edge : c.edge - run.lowest;
        if (c.bounces)
            EXPECT_GT(overshoot, 5) << "a bounce goes visibly past the edge";
        else
            EXPECT_LE(overshoot, 0) << "without bouncing the content never passes the edge";
    }
}

TEST(ScrollMotion, BeginningPicksSpringDecayOrRestPerAxis)
{
    struct Case {
        const char* name;
        Point offset;
        Point velocity;
        std::optional<Point> target;
        bool idleAtOnce;
        Point rest;
    };
    // An offset outside the limits springs back even with no velocity, and a target wins over the
    // velocity, even one that points away from it. Without a target, a fling inside the limits
    // that is too slow does not start at all.
    for (const Case& c : {
             Case { "pulled past the top, let go still", { 0, -80 }, {}, std::nullopt, false, { 0, 0 } },
             Case { "pushed past the bottom, let go still", { 0, 4600 }, {}, std::nullopt, false, { 0, 4520 } },
             Case { "inside, slower than rest", { 0, 300 }, { 0, 0.5 }, std::nullopt, true, { 0, 300 } },
             Case { "a target already reached", { 0, 960 }, {}, Point { 0, 960 }, true, { 0, 960 } },
             Case { "a target elsewhere", { 0, 700 }, { 0, 400 }, Point { 0, 960 }, false, { 0, 960 } },
             Case { "a target pulls back against the velocity", { 0, 1000 }, { 0, 800 }, Point { 0, 480 }, false, { 0, 480 } },
         }) {
        SCOPED_TRACE(c.name);
        ScrollMotion motion;
        motion.begin(c.offset, c.velocity, kTall, c.target);
        // Asked before any step, so begin itself has to decide whether there is anything to do.
        EXPECT_EQ(motion.isIdle(), c.idleAtOnce);
        const Journey run = runToRest(motion, c.offset, kTall, ScrollPhysics::kDecelerationRateNormal, true, 1.0 / 60);
        EXPECT_EQ(run.rest, c.rest);
    }
}

TEST(ScrollMotion, LimitsChangedDuringTheMotionAreObeyedAtOnceAndStopEndsIt)
{
    // The content shrinks under a running fling: the fling ends on the new edge.
    ScrollMotion motion;
    Point offset { 0, 1000 };
    motion.begin(offset, { 0, 3000 }, kTall, std::nullopt);
    offset = motion.step(offset, kTall, ScrollPhysics::kDecelerationRateNormal, true, 1.0 / 60);
    // One step at 3000 points a second covers at most 50 points, so the content is still above the
    // new edge at 1200 when the limits shrink. The motion must not hold on to the limits it was
    // begun with.
    const ScrollMotion::Limits shorter { { 0, 0 }, { 0, 1200 } };
    const Journey run = runToRest(motion, offset, shorter, ScrollPhysics::kDecelerationRateNormal, true, 1.0 / 60);
    EXPECT_EQ(run.rest.y, 1200);

    motion.begin({ 0, 1000 }, { 0, 3000 }, kTall, std::nullopt);
    motion.stop();
    EXPECT_TRUE(motion.isIdle());
    // A stopped motion hands back the offset it was given. The extra parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(motion.step({ 0, 1000 }, kTall, ScrollPhysics::kDecelerationRateNormal, true, 1.0 / 60), (Point { 0, 1000 }));
}

TEST(ScrollMotion, PagingPicksTheNextPageOnlyForAFlick)
{
    struct Case {
        double offset;
        double velocity;
        double page;
        double expected;
    };
    for (const Case c : {
             // The flick threshold lies between 299 and 301. A flick counts from the page the
             // offset is on: 440 / 320 = 1.375, so back means page 1, at 320. On a boundary such
             // as 640, page 2 exactly, rounding up or down would stay put, so a flick there has to
             // move a whole page to 960 or 320.
             Case { 100, 0, 320, 0 }, // nearest: back
             Case { 200, 0, 320, 320 }, // nearest: on
             Case { 100, 301, 320, 320 }, // a flick on, however little it moved
             Case { 100, 299, 320, 0 }, // not quite a flick
             Case { 200, 301, 320, 320 }, // past half a page, a flick still goes only one on
             Case { 440, -301, 320, 320 }, // and one back from just past a page
             Case { 540, -301, 320, 320 }, // a flick back
             Case { 640, 301, 320, 960 }, // on a page boundary, a flick goes one on
             Case { 640, -301, 320, 320 }, // and one back
             Case { 123, 5000, 0, 123 }, // no page size: stays
         }) {
        SCOPED_TRACE(testing::Message() << c.offset << " at " << c.velocity << " on pages of " << c.page);
        // The same offset serves both axes, but only x has a velocity, so a flick sideways must
        // not turn a page vertically. For 640, y gives 640 / 480 = 1.33 and rests at 480. In the
        // last case only the width is 0, and y still snaps.
        const Point target = ScrollMotion::pageTarget({ c.offset, c.offset }, { c.velocity, 0 }, { c.page, 480 });
        EXPECT_EQ(target.x, c.expected);
        EXPECT_EQ(target.y, std::round(c.offset / 480) * 480) << "a still axis takes the nearest page";
    }
}

TEST(ScrollMotion, ADragPastAnEdgeFollowsByTheRubberBandAndUnbandingUndoesIt)
{
    const Size view { 320, 480 };
    struct Case {
        double wanted;
        bool bounces;
        double expected;
    };
    for (const Case c : {
             Case { 2000, true, 2000 }, // inside: as wanted
             Case { -180, true, ScrollPhysics::rubberBand(-180, 480) },
             Case { 4700, true, 4520 + ScrollPhysics::rubberBand(180, 480) },
             Case { -180, false, 0 },
             Case { 4700, false, 4520 },
         }) {
        SCOPED_TRACE(testing::Message() << c.wanted << (c.bounces ? " bouncing" : " not bouncing"));
        const Point got = ScrollMotion::rubberBanded({ 0, c.wanted }, kTall, view, c.bounces);
        EXPECT_NEAR(got.y, c.expected, 1e-9);
        EXPECT_EQ(got.x, 0);
        // Only the band can be undone. Without bouncing, -180 and -10 both become 0, and the
        // finger's position cannot be had back from that.
        if (c.bounces) {
            // Each side is a distance outside the limits. It is 0 for an offset inside them, so
            // the first case compares 0 with 0.
            EXPECT_LE(std::abs(got.y - std::clamp(got.y, 0.0, 4520.0)), std::abs(c.wanted - std::clamp(c.wanted, 0.0, 4520.0)))
                << "the band never lets the content go further than the finger";
            EXPECT_NEAR(ScrollMotion::unbanded(got, kTall, view).y, c.wanted, 1e-6);
        }
    }
}
