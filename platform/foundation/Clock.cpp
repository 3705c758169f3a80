/*
 * Reads the steady clock as seconds, so wall-clock corrections never move it.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace tov {

double RealClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace tov
