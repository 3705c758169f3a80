/*
 * Checks the wording for the span between a date and a reference time, in English by default and
 * in named languages. The reference is a fixed instant passed to the formatter, so the clock has
 * no influence. Offsets are in seconds, negative for the past.
 */
#include "platform/foundation/RelativeDateFormatter.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tov;
using namespace std::chrono;

TEST(RelativeDateFormatter, DescribesPastAndFutureInTheLargestWholeUnit)
{
    const auto now = system_clock::time_point(seconds(1709211909));
    // Units are cut and not rounded: 119 seconds is still 1 minute. 29 days stay at 4 weeks while
    // 31 days reach a month, and 364 days are 11 months.
    const std::vector<std::pair<double, std::string>> cases = {
        { 0, "now" },
        { -0.4, "now" },
        { -1, "1 second ago" },
        { 59, "in 59 seconds" },
        { -60, "1 minute ago" },
        { -119, "1 minute ago" },
        { 3 * 3600 + 5, "in 3 hours" },
        { -86400, "1 day ago" },
        { -2 * 86400 - 3600, "2 days ago" },
        { -7 * 86400, "1 week ago" },
        { -29 * 86400, "4 weeks ago" },
        { 31 * 86400, "in 1 month" },
        { -364 * 86400, "11 months ago" },
        { -366 * 86400, "1 year ago" },
        { 3 * 365.25 * 86400, "in 3 years" },
    };
    for (const auto& [offset, expected] : cases) {
        SCOPED_TRACE(offset);
        // Going through a duration of double keeps the fraction of -0.4, which must still read as
        // now.
        auto date = now + duration_cast<system_clock::duration>(duration<double>(offset));
        EXPECT_EQ(RelativeDateFormatter::localizedString(date, now), expected);
    }
}

TEST(RelativeDateFormatter, SpeaksEachLanguageWithItsPluralForms)
{
    const auto now = system_clock::time_point(seconds(1709211909));
    // Russian chooses the noun form by number, so 2 and 5 days need different words.
    const struct {
        const char* language;
        double offset;
        const char* expected;
    } cases[] = {
        { "ja", -4, "4 秒前" },
        { "ja", 0, "今" },
        { "ru", -2 * 86400, "2 дня назад" },
        { "ru", -5 * 86400, "5 дней назад" },
        { "de", 3 * 3600 + 5, "in 3 Stunden" },
        { "zh-Hant", -60, "1 分鐘前" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.offset));
        auto date = now + duration_cast<system_clock::duration>(duration<double>(c.offset));
        EXPECT_EQ(RelativeDateFormatter::localizedString(date, now, c.language), c.expected);
    }
}
