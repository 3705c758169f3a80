#include "platform/foundation/Timer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tov;

TEST(Timer, RepeatingTimerKeepsItsScheduleAndInterleavesWithOtherTimedWork)
{
    auto& loop = RunLoop::main();
    double start = loop.now();
    std::vector<std::pair<std::string, double>> fired;
    auto record = [&](std::string name) { fired.push_back({ std::move(name), loop.now() - start }); };

    auto fast = Timer::scheduledTimer(0.01, true, [&](Timer& timer) {
        record("fast");
        if (fired.size() >= 12)
            timer.invalidate();
    });
    auto slow = Timer::scheduledTimer(0.025, false, [&](Timer&) { record("slow"); });
    loop.postAfter(0.045, [&] { record("block"); });

    loop.advance(1.0);

    ASSERT_EQ(fired.size(), 12u);
    std::vector<std::string> names;
    for (auto& [name, time] : fired)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string> { "fast", "fast", "slow", "fast", "fast", "block", "fast", "fast", "fast", "fast", "fast", "fast" }));
    // The n-th firing of the repeating timer is due at n × 0.01 s, with no drift.
    int n = 0;
    for (auto& [name, time] : fired) {
        if (name == "fast") {
            ++n;
            EXPECT_NEAR(time, 0.01 * n, 1e-9) << "firing " << n;
        }
    }
    EXPECT_FALSE(fast->isValid());
    EXPECT_FALSE(slow->isValid());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(Timer, InvalidatedTimerNeverFiresAgainAndReleasesItsBlock)
{
    auto& loop = RunLoop::main();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    int count = 0;
    auto timer = Timer::scheduledTimer(0.5, true, [&count, captured](Timer&) { ++count; });
    captured.reset();

    loop.advance(1.2);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(timer->isValid());
    EXPECT_FALSE(watch.expired()); // a scheduled timer keeps its block's captures alive

    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
    loop.advance(5);
    EXPECT_EQ(count, 2);
}

// An owner that holds its timer while the timer's block holds the owner: when the
// loop drops the timer unrun (a reset between tests, the loop's end), the timer ends
// and lets go of its block, so the pair does not keep itself alive.
TEST(Timer, ATimerTheLoopDropsUnrunReleasesItsBlock)
{
    struct Owner {
        std::shared_ptr<Timer> timer;
    };
    for (bool repeats : { false, true }) {
        SCOPED_TRACE(repeats ? "repeating" : "one-shot");
        std::weak_ptr<Owner> watch;
        std::weak_ptr<Timer> timerWatch;
        {
            auto owner = std::make_shared<Owner>();
            owner->timer = Timer::scheduledTimer(30, repeats, [owner](Timer&) {});
            watch = owner;
            timerWatch = owner->timer;
        }
        EXPECT_FALSE(watch.expired());
        RunLoop::main().reset();
        EXPECT_TRUE(watch.expired());
        EXPECT_TRUE(timerWatch.expired());
    }
}

TEST(Timer, OneShotTimerFiresOnceAndIsInvalidInsideItsBlock)
{
    auto& loop = RunLoop::main();
    int count = 0;
    bool validInside = true;
    std::weak_ptr<Timer> weakTimer = Timer::scheduledTimer(0.2, false, [&](Timer& timer) {
        ++count;
        validInside = timer.isValid();
    });
    EXPECT_FALSE(weakTimer.expired()); // held by the loop while scheduled
    loop.advance(0.19);
    EXPECT_EQ(count, 0);
    loop.advance(10);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(validInside);
    EXPECT_TRUE(weakTimer.expired()); // and released once done
}

namespace {
struct Poller {
    int polls { 0 };
    void poll(Timer&) { ++polls; }
};
}

TEST(Timer, TargetIsHeldWeaklyAndItsDestructionEndsTheTimer)
{
    auto& loop = RunLoop::main();
    auto poller = std::make_shared<Poller>();
    auto timer = Timer::scheduledTimer(0.2, poller, &Poller::poll, true);
    loop.advance(0.5);
    EXPECT_EQ(poller->polls, 2);
    poller.reset();
    loop.advance(0.5);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(Timer, LateRepeatingTimerFiresOnceAndReturnsToItsGrid)
{
    // A clock moved behind the loop's back stands for a loop that was busy for 0.35 s.
    auto clock = std::make_shared<VirtualClock>();
    auto& loop = RunLoop::main();
    loop.setClock(clock);
    double start = clock->now();
    std::vector<double> fired;
    auto timer = Timer::scheduledTimer(0.1, true, [&](Timer&) { fired.push_back(clock->now() - start); });

    clock->set(start + 0.35);
    loop.runUntilIdle();
    ASSERT_EQ(fired.size(), 1u); // the missed firings are skipped, not bunched
    EXPECT_NEAR(timer->fireTime() - start, 0.4, 1e-9);
    loop.advance(0.2);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[1], 0.4, 1e-9);
    EXPECT_NEAR(fired[2], 0.5, 1e-9);
    timer->invalidate();
}
