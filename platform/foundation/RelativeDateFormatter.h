#pragma once

// A date relative to another, in the system's language (SystemText::language()):
// "2 days ago", "in 3 hours", "now" in English, "2 日前" in Japanese, with each
// language's plural forms (ICU's relative date-time formats). The largest unit whose
// count is at least one is used, counted whole (truncated): seconds, minutes, hours,
// days, weeks (under 30 days), months (of 30.44 days) and years (of 365.25 days).
// Under one second is "now". Any thread; each thread keeps its own formatters.

#include <chrono>
#include <string>

namespace tov {

class RelativeDateFormatter {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static std::string localizedString(TimePoint date, TimePoint reference);
    // The same in a given language ("en", "ja", "zh-Hant").
    static std::string localizedString(TimePoint date, TimePoint reference, const std::string& language);
};

} // namespace tov
