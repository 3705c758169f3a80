#include "platform/services/ServiceClock.h"

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cmath>

namespace tov {

namespace {

// The calendar date a virtual clock's zero stands for: 2024-01-01 00:00 UTC. Any fixed
// date works; a recent one keeps stored dates readable in test failures.
constexpr double kVirtualEpoch = 1704067200;

} // namespace

double ServiceClock::now()
{
    auto& loop = RunLoop::main();
    if (loop.usesVirtualClock())
        return kVirtualEpoch + loop.now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double ServiceClock::daysSince(double date)
{
    return std::trunc((now() - date) / kSecondsPerDay);
}

} // namespace tov
