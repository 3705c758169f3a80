#pragma once

// Calendar time for the services that remember dates across launches (first use,
// the last update check, a consent answer): seconds since the Unix epoch. It follows
// the main run loop's clock, so on the virtual clock of the tests a day passes with
// RunLoop::advance(86400); on the real clock it is the system's wall time.
// Stateless and safe on any thread.

namespace tov {

class ServiceClock {
public:
    static constexpr double kSecondsPerDay = 86400;

    // Seconds since 1970-01-01 00:00 UTC.
    static double now();
    // Whole days from date to now, truncated toward zero (negative when date is ahead).
    static double daysSince(double date);
};

} // namespace tov
