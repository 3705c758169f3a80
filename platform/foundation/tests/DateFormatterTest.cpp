/*
 * Checks DateFormatter against fixed instants rather than the clock. One leap-day instant goes
 * through pattern strings in UTC, then through the process's local time zone, then through the
 * short, medium and none styles of several locales. The time-zone test changes the process-wide TZ
 * variable, so it has to put it back before other code reads local time.
 */
#include "platform/foundation/DateFormatter.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <vector>

using namespace tov;
using namespace std::chrono;

namespace {

// 2024-02-29 13:05:09.567 UTC, a Thursday.
const DateFormatter::TimePoint kLeapDay = system_clock::time_point(milliseconds(1709211909567));

} // namespace

TEST(DateFormatter, FormatsPatternsInUtc)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "yyyy-MM-dd", "2024-02-29" },
        { "HH:mm:ss.SS", "13:05:09.56" }, // fractions are truncated, not rounded
        { "yyyy-MM-dd-HH:mm:ss-SSS", "2024-02-29-13:05:09-567" },
        { "yy/M/d h:m:s a", "24/2/29 1:5:9 PM" },
        { "EEE, MMM d", "Thu, Feb 29" },
        { "EEEE d MMMM yyyy", "Thursday 29 February 2024" },
        { "k K hh", "13 1 01" },
        { "'Day' d 'o''clock' ''", "Day 29 o'clock '" },
        { "yyyyMMdd_HHmmss", "20240229_130509" },
        { "Z ZZZZ ZZZZZ", "+0000 GMT+00:00 Z" },
        { "", "" },
    };
    for (const auto& [pattern, expected] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(DateFormatter::format(kLeapDay, pattern, DateFormatter::TimeZone::UTC), expected);
    }
    // Before 1970 the fraction stays positive: 1969-12-31 23:59:59.250.
    EXPECT_EQ(DateFormatter::format(system_clock::time_point(milliseconds(-750)), "yyyy-MM-dd HH:mm:ss.SSS",
                  DateFormatter::TimeZone::UTC),
        "1969-12-31 23:59:59.250");
    // Midnight and noon on the 12-hour clock.
    EXPECT_EQ(DateFormatter::format(system_clock::time_point(seconds(978307200)), "h a", DateFormatter::TimeZone::UTC), "12 AM");
    // 978307200 is 11323 whole days of 86400 seconds, so it is midnight UTC, and 43200 seconds
    // more is noon. The 12-hour clock shows both hour 0 and hour 12 as 12.
    EXPECT_EQ(DateFormatter::format(system_clock::time_point(seconds(978307200 + 43200)), "h a", DateFormatter::TimeZone::UTC), "12 PM");
}

TEST(DateFormatter, LocalTimeFollowsTheTimeZone)
{
    // The value is copied into a string because setenv may overwrite the storage getenv returned.
    // After that the pointer only tells whether TZ was set at all.
    const char* saved = std::getenv("TZ");
    std::string previous = saved ? saved : "";
    // A POSIX zone rule rather than a zone name, so no time-zone database is needed.
    setenv("TZ", "JST-9", 1);
    tzset();
    // A POSIX offset is what must be added to local time to reach UTC, so -9 lies nine hours east
    // and 13:05 becomes 22:05. EXPECT rather than ASSERT lets a failure still reach the restoring
    // code below.
    EXPECT_EQ(DateFormatter::format(kLeapDay, "yyyy-MM-dd HH:mm Z"), "2024-02-29 22:05 +0900");
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DateFormatter, UsesTheLocaleShortDateAndMediumTimeStyles)
{
    using Style = DateFormatter::Style;
    struct Case {
        const char* locale;
        Style date, time;
        const char* expected;
    };
    const std::vector<Case> cases = {
        { "en_US", Style::Short, Style::None, "2/29/24" },
        { "en_US", Style::Short, Style::Medium, "2/29/24, 1:05:09 PM" },
        { "en_US", Style::None, Style::Short, "1:05 PM" },
        { "en_GB", Style::Short, Style::Medium, "29/02/2024, 13:05:09" },
        { "de_DE", Style::Short, Style::Medium, "29.02.24, 13:05:09" },
        { "zh-Hans_CN", Style::Short, Style::Medium, "2024/2/29 13:05:09" },
        { "ja_JP", Style::Short, Style::Medium, "2024/02/29 13:05:09" },
        { "sw_KE", Style::Short, Style::Medium, "2/29/24, 1:05:09 PM" }, // unlisted: US English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DateFormatter::format(kLeapDay, c.date, c.time, Locale(c.locale), DateFormatter::TimeZone::UTC), c.expected);
    }
}
