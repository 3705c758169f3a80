/*
 * Checks that version strings compare numerically part by part, in both directions.
 */
#include "platform/services/VersionNumber.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(VersionNumber, ComparesPartByPartAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // 1.10 beats 1.9 because 10 > 9, missing parts count as zero, letters after the digits are
    // ignored, and a number too long for 64 bits still compares as larger.
    const Case cases[] = {
        { "14.5", "14.5", 0 },
        { "14.4.2", "14.5", -1 },
        { "18.0", "14.5", 1 },
        { "1.10", "1.9", 1 },
        { "2", "2.0.0", 0 },
        { "2.0.1", "2", 1 },
        { "", "0", 0 },
        { "3b", "3", 0 },
        { "99999999999999999999999", "1", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(VersionNumber::compare(c.a, c.b), c.expected);
        EXPECT_EQ(VersionNumber::compare(c.b, c.a), -c.expected);
    }
}
