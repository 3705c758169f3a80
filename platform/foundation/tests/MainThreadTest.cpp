/*
 * Checks that entry points reserved for the main thread end the process when a worker calls them,
 * and that the check stays quiet on the main thread or when switched off. The switch is
 * process-wide, so the second test turns it on again before it ends.
 */
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the call on a worker thread and waits for it.
template <typename Call>
void onWorker(Call call)
{
    // Since the join comes at once, a call may capture the caller's locals by reference.
    std::thread(call).join();
}

}

TEST(MainThreadDeathTest, MainThreadOnlyEntryPointsStopACallFromAWorkerAndSayWhereToHop)
{
    // This style runs the test binary afresh for each death statement instead of only forking,
    // which matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(tov::mainThreadChecksEnabled()) << "the test main switches the checks on";
    const struct {
        const char* where;
        void (*call)();
    } cases[] = {
        { "Timer::scheduledTimer", [] { tov::Timer::scheduledTimer(1, false, [](tov::Timer&) {}); } },
        { "RunLoop::runUntilIdle", [] { tov::RunLoop::main().runUntilIdle(); } },
        { "Loader::load", [] { TOV_ASSERT_MAIN_THREAD("Loader::load"); } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.where);
        EXPECT_DEATH(onWorker(entry.call),
            std::string(entry.where) + " is main thread only and was called from another thread: post the call to the main queue");
    }
}

TEST(MainThread, TheChecksLetTheMainThreadThroughAndCanBeSwitchedOff)
{
    TOV_ASSERT_MAIN_THREAD("on the main thread");
    auto timer = tov::Timer::scheduledTimer(1, false, [](tov::Timer&) {});
    // Keeps the timer from firing during a later test.
    timer->invalidate();

    tov::setMainThreadChecksEnabled(false);
    bool ran = false;
    onWorker([&] {
        TOV_ASSERT_MAIN_THREAD("a worker, checks off");
        ran = true;
    });
    tov::setMainThreadChecksEnabled(true);
    EXPECT_TRUE(ran);
}
