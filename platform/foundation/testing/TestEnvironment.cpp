#include "platform/foundation/testing/TestEnvironment.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <vector>

namespace tov::test {

namespace {
std::vector<std::function<void()>>& startHooks()
{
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

bool waitForWorkers(double wallTimeoutSeconds)
{
    if (DispatchQueue::waitForWorkers(wallTimeoutSeconds))
        return true;
    ADD_FAILURE() << DispatchQueue::workerTaskCount() << " worker tasks still queued or running " << wallTimeoutSeconds
                  << " s after the test ended its work: something it started outlives it";
    return false;
}

} // namespace tov::test
