#pragma once

// Dates as text: by pattern ("yyyy-MM-dd HH:mm:ss.SSS") in local time or UTC, and
// the locale's short-date and medium-time styles. Stateless; any thread.
//
// Pattern letters, repeated for width: y (yy: two digits), M (MMM "Feb", MMMM
// "February"), d, E (EEE "Thu", EEEE "Thursday"), a ("AM"/"PM"), H (0-23), h (1-12),
// k (1-24), K (0-11), m, s, S (fraction of a second, truncated to as many digits),
// Z ("+0100"; ZZZZZ "+01:00" or "Z"). Text in single quotes is literal ('' is a
// quote); other characters, including unknown letters, are copied. Names are English.

#include "platform/foundation/Locale.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tov {

class DateFormatter {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    enum class TimeZone { Local,
        UTC };
    enum class Style { None,
        Short,
        Medium };

    static std::string format(TimePoint date, std::string_view pattern, TimeZone zone = TimeZone::Local);

    // Short date: "M/d/yy" in US English; medium time: "h:mm:ss a" in US English.
    // A few other languages have their own; the rest use the US English ones.
    static std::string datePattern(Style style, const Locale& locale);
    static std::string timePattern(Style style, const Locale& locale);
    // The date part and the time part joined as the locale joins them ("1/2/24, 3:04:05 PM").
    static std::string format(TimePoint date, Style dateStyle, Style timeStyle, const Locale& locale,
        TimeZone zone = TimeZone::Local);
};

} // namespace tov
