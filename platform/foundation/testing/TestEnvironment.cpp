/*
 * Keeps the hooks that run around each test and drives the main run loop for tests that wait. The
 * waiting functions take limits in real time, so a stuck condition ends the wait instead of
 * hanging it. runMainAndClockUntil also moves the loop's virtual clock, in steps taken between
 * slices of real time.
 */
#include "platform/foundation/testing/TestEnvironment.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace tov::test {

namespace {
std::vector<std::function<void()>>& startHooks()
{
    // Built on first use, so a hook registered from another file's static initialiser finds the
    // vector ready whatever the initialisation order.
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
std::vector<std::function<void()>>& endHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}

void addTestStartHook(std::function<void()> hook) { startHooks().push_back(std::move(hook)); }
void addTestEndHook(std::function<void()> hook) { endHooks().push_back(std::move(hook)); }

void runTestStartHooks()
{
    for (auto& hook : startHooks())
        hook();
}

void runTestEndHooks()
{
    for (auto it = endHooks().rbegin(); it != endHooks().rend(); ++it)
        (*it)();
}

bool runMainUntil(const std::function<bool()>& predicate, double wallTimeoutSeconds)
{
    bool reached = RunLoop::main().runUntil(predicate, wallTimeoutSeconds);
    if (!reached)
        ADD_FAILURE() << "condition not reached within " << wallTimeoutSeconds << " s of real time";
    return reached;
}

bool runMainAndClockUntil(const std::function<bool()>& predicate, double virtualSeconds, double stepSeconds, double wallTimeoutSeconds)
{
    using namespace std::chrono;
    auto& loop = RunLoop::main();
    const double clockEnd = loop.now() + virtualSeconds;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wallTimeoutSeconds));
    auto busySince = steady_clock::now();
    while (steady_clock::now() < deadline) {
        loop.runUntilIdle();
        if (predicate())
            return true;
        const bool workersIdle = DispatchQueue::workerTaskCount() == 0;
        // busySince restarts with every clock step, so a long-running worker lets the clock move
        // one step per stall period rather than run freely.
        if (!workersIdle && steady_clock::now() - busySince < duration<double>(kClockStallSeconds)) {
            // Workers are at it: their results come in real time, before the clock moves.
            if (loop.runUntil(predicate, 0.01))
                return true;
            continue;
        }
        // Threads of their own (a player's decoder) are not counted: each step gives
        // them a slice of real time too.
        if (loop.runUntil(predicate, kRealTimeSliceSeconds))
            return true;
        const double left = clockEnd - loop.now();
        // The tolerance absorbs rounding from adding up the steps. With the budget spent but
        // workers in flight, the loop keeps turning for their results without moving the clock.
        if (left <= 1e-9) {
            if (DispatchQueue::workerTaskCount() == 0)
                return false; // the budget is spent and nothing is left that could make it true
            continue;
        }
        // The last step is cut to what is left: 0.25 s in steps of 0.1 advances by 0.1, 0.1 and
        // 0.05.
        loop.advance(std::min(stepSeconds, left));
        busySince = steady_clock::now();
    }
    return false;
}

std::filesystem::path sourcePath(const std::string& relative)
{
    return std::filesystem::path(TOVANIQUE_SOURCE_DIR) / relative;
}

bool waitForWorkers(double wallTimeoutSeconds)
{
    if (DispatchQueue::waitForWorkers(wallTimeoutSeconds))
        return true;
    ADD_FAILURE() << DispatchQueue::workerTaskCount() << " worker tasks still queued or running " << wallTimeoutSeconds
                  << " s after the test ended its work: something it started outlives it";
    return false;
}

} // namespace tov::test
