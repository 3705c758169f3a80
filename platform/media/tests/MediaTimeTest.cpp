/*
 * Pins down the arithmetic of MediaTime, a value over a timescale with special values beside the
 * numbers, and of TimeRange built on it. Most checks run through tables of cases with a trace
 * naming the failing row. Expected sums and differences are judged with MediaTime::compare, which
 * looks at the time and not at how it is written, while conversions check value and timescale
 * directly.
 */
#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

// Takes each pair in both directions, and each value with itself, so two invalid times must also
// compare as equal. The close pair is 1001/30000, about 0.03337, against 1/29, about 0.03448.
TEST(MediaTime, ComparisonOrdersSpecialValuesAsThePlatformDoes)
{
    // From smallest to largest.
    MediaTime ordered[] = {
        MediaTime::negativeInfinity(),
        MediaTime::make(-5, 1),
        MediaTime::make(1001, 30000),
        MediaTime::make(1, 29),
        MediaTime::positiveInfinity(),
        MediaTime::indefinite(),
        MediaTime::invalid(),
    };
    for (size_t i = 0; i < std::size(ordered); ++i) {
        for (size_t j = 0; j < std::size(ordered); ++j) {
            SCOPED_TRACE(ordered[i].toString() + " vs " + ordered[j].toString());
            // The position in the list is the expected order, so a new value must be inserted at
            // its sorted place.
            int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(MediaTime::compare(ordered[i], ordered[j]), expected);
        }
    }
    EXPECT_EQ(MediaTime::make(1, 2), MediaTime::make(300, 600)); // equal values on different scales
}

TEST(MediaTime, ArithmeticIsExactOnTheCommonTimescale)
{
    struct Case {
        MediaTime a, b, sum, difference;
    };
    // 1/30 and 1/25 meet at 150 as 5 and 6, giving 11 and -1. 30000 and 44100 meet at 4410000,
    // hence the factors 147 and 100. Opposite infinities have no sum, but subtracting the negative
    // one leaves positive infinity.
    Case cases[] = {
        { MediaTime::make(1, 30), MediaTime::make(1, 25), MediaTime::make(11, 150), MediaTime::make(-1, 150) },
        { MediaTime::make(1001, 30000), MediaTime::make(1024, 44100), MediaTime::make(1001 * 147 + 1024 * 100, 4410000), MediaTime::make(1001 * 147 - 1024 * 100, 4410000) },
        { MediaTime::positiveInfinity(), MediaTime::make(3, 1), MediaTime::positiveInfinity(), MediaTime::positiveInfinity() },
        { MediaTime::positiveInfinity(), MediaTime::negativeInfinity(), MediaTime::invalid(), MediaTime::positiveInfinity() },
        { MediaTime::indefinite(), MediaTime::make(3, 1), MediaTime::indefinite(), MediaTime::indefinite() },
        { MediaTime::invalid(), MediaTime::make(3, 1), MediaTime::invalid(), MediaTime::invalid() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString() + " and " + c.b.toString());
        MediaTime sum = c.a + c.b;
        MediaTime difference = c.a - c.b;
        EXPECT_EQ(MediaTime::compare(sum, c.sum), 0) << sum.toString();
        EXPECT_EQ(MediaTime::compare(difference, c.difference), 0) << difference.toString();
        // The special results are left out here: only a numeric sum has a value that could have
        // been rounded.
        if (sum.isNumeric()) {
            EXPECT_FALSE(sum.hasBeenRounded());
        }
    }
    // Timescales whose common multiple overflows fall back to the larger one, rounded.
    MediaTime odd = MediaTime::make(1, 2147483629) + MediaTime::make(1, 2147483587);
    EXPECT_TRUE(odd.hasBeenRounded());
    // Both scales lie just below 2^31, so their common multiple is far beyond 32 bits.
    EXPECT_EQ(odd.timescale, 2147483629);
}

TEST(MediaTime, SecondsConvertWithTheGivenTimescale)
{
    struct Case {
        double seconds;
        int32_t timescale;
        int64_t value;
        bool rounded;
    };
    // The value is seconds times timescale, rounded to a whole number: 2.5 * 600 is 1500, and
    // -0.0005 * 1000 is -0.5, which goes to -1.
    Case cases[] = {
        { 2.5, 600, 1500, false },
        { 1.0 / 3, 600, 200, true },
        { -0.0005, 1000, -1, true }, // half away from zero
        { 29.97, 100, 2997, true }, // 29.97 is not exact in binary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        MediaTime t = MediaTime::makeWithSeconds(c.seconds, c.timescale);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.timescale, c.timescale);
    }
    // Values that are no number survive the conversion both ways: NaN becomes an invalid time, and
    // an invalid time gives NaN seconds.
    EXPECT_FALSE(MediaTime::makeWithSeconds(NAN, 600).isValid());
    EXPECT_TRUE(MediaTime::makeWithSeconds(INFINITY, 600).isPositiveInfinity());
    EXPECT_TRUE(std::isnan(MediaTime::invalid().seconds()));
    EXPECT_DOUBLE_EQ(MediaTime::make(1001, 30000).seconds(), 1001.0 / 30000);
    EXPECT_EQ(MediaTime::make(1001, 30000).convertScale(600).value, 20); // 20.02 rounds to 20
    // One third of a second is 0.67 units at scale 2, and rounding up gives 1.
    EXPECT_EQ(MediaTime::make(1, 3).convertScale(2, MediaTimeRounding::TowardPositiveInfinity).value, 1);
}

TEST(TimeRange, ContainmentEndAndIntersection)
{
    // The range starts at 1 s and lasts 1 s, so it covers 1 up to, but not including, 2.
    TimeRange r = TimeRange::make(MediaTime::make(1, 1), MediaTime::make(1, 1));
    EXPECT_EQ(r.end(), MediaTime::make(2, 1));
    EXPECT_TRUE(r.containsTime(MediaTime::make(1, 1)));
    EXPECT_FALSE(r.containsTime(MediaTime::make(2, 1))); // the end is outside
    EXPECT_TRUE(TimeRange::everything().containsTime(MediaTime::make(1000000, 1)));
    EXPECT_TRUE(TimeRange::everything().end().isPositiveInfinity());
    EXPECT_EQ(r.intersection(TimeRange::everything()), r);
    // Ranges that do not touch, here 1 to 2 and 5 to 6, intersect in an empty range.
    EXPECT_TRUE(r.intersection(TimeRange::make(MediaTime::make(5, 1), MediaTime::make(1, 1))).isEmpty());
    // A negative duration makes the range invalid, even with a valid start.
    EXPECT_FALSE(TimeRange::make(MediaTime::zero(), MediaTime::make(-1, 1)).isValid());
    EXPECT_FALSE(TimeRange::invalid().isValid());
}
