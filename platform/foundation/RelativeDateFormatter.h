#pragma once

// A date relative to another as English text: "2 days ago", "in 3 hours", "now".
// The largest unit whose count is at least one is used, counted whole (truncated):
// seconds, minutes, hours, days, weeks (under 30 days), months (of 30.44 days) and
// years (of 365.25 days). Under one second is "now". Stateless; any thread.

#include <chrono>
#include <string>

namespace tov {

class RelativeDateFormatter {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // FIXME: English only; other languages need their own plural rules.
    static std::string localizedString(TimePoint date, TimePoint reference);
};

} // namespace tov
