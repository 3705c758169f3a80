/*
 * Runs tables of texts through the strict parsers for whole numbers, decimals and pairs, and
 * compares the value or the error code. EINVAL stands for text that is not entirely a number of
 * the wanted kind, ERANGE for a number outside the limits the caller passes. A pair is split at
 * its separator and each half must pass the same strict rules.
 */
#include "platform/foundation/StrictNumber.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <limits>

using namespace tov;

namespace {

TEST(StrictNumber, WholeNumbersAreTheWholeTextInDecimalAndInRange)
{
    struct Case {
        const char* text;
        int64_t value; // 0 with an error code
        int error;
    };
    // Numbers too large for 64 bits report ERANGE, just like those beyond the limit. 4294967936 is
    // 4294967296 + 640, so keeping the low 32 bits would turn it into a believable 640.
    const Case cases[] = {
        { "5000000", 5000000, 0 },
        { "-2", -2, 0 },
        { "1", 1, 0 },
        { "5M", 0, EINVAL },
        { "640x360junk", 0, EINVAL },
        { " 5", 0, EINVAL },
        { "5 ", 0, EINVAL },
        { "+5", 0, EINVAL },
        { "0x10", 0, EINVAL },
        { "1e3", 0, EINVAL },
        { "2.5", 0, EINVAL },
        { "", 0, EINVAL },
        { "-", 0, EINVAL },
        { "0", 0, ERANGE }, // below the minimum of 1
        { "2147483648", 0, ERANGE },
        { "4294967936", 0, ERANGE }, // read as 640 by a 32-bit scan
        { "99999999999999999999999", 0, ERANGE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = StrictNumber::parseInteger(c.text, -10, 2147483647);
        // 0 is valid in the wide range used above, so this row is parsed again with a minimum of
        // 1. The std::string is needed because == on two char pointers compares addresses.
        if (std::string(c.text) == "0")
            parsed = StrictNumber::parseInteger(c.text, 1, 10);
        if (c.error == 0) {
            ASSERT_FALSE(parsed.isError()) << parsed.error().toString();
            EXPECT_EQ(parsed.value(), c.value);
        } else {
            ASSERT_TRUE(parsed.isError());
            EXPECT_EQ(parsed.error().code, c.error);
        }
    }
}

TEST(StrictNumber, ErrorsQuoteTheTextAndStateTheRange)
{
    EXPECT_EQ(StrictNumber::parseInteger("5M", 1, 10).error().localizedDescription(), "\"5M\" is not a whole number");
    EXPECT_EQ(StrictNumber::parseInteger("11", 1, 10).error().localizedDescription(), "\"11\" is out of range (1 to 10)");
    // The limits are printed in short form, "0" and "1.5", without padding zeros.
    EXPECT_EQ(StrictNumber::parseDecimal("2.5", 0, 1.5).error().localizedDescription(), "\"2.5\" is out of range (0 to 1.5)");
    // A terminal never sees what the text held.
    EXPECT_EQ(StrictNumber::parseInteger("1\n\x1b[2J", 1, 10).error().localizedDescription(), "\"1\\n\\x1B[2J\" is not a whole number");
}

TEST(StrictNumber, DecimalsAreFiniteAndWhole)
{
    struct Case {
        const char* text;
        double value;
        int error;
    };
    // Exponents and a leading point are accepted here, unlike for whole numbers: "1.5e1" is 15.
    // "1e999" is too large for a double and must give ERANGE, not infinity, while "inf" and "nan"
    // are refused as text.
    const Case cases[] = {
        { "2", 2, 0 },
        { "-0.5", -0.5, 0 },
        { "1.5e1", 15, 0 },
        { ".25", 0.25, 0 },
        { "3s", 0, EINVAL },
        { "inf", 0, EINVAL },
        { "nan", 0, EINVAL },
        { "0x1p3", 0, EINVAL },
        { "1e999", 0, ERANGE },
        { "101", 0, ERANGE },
        { "", 0, EINVAL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = StrictNumber::parseDecimal(c.text, -100, 100);
        if (c.error == 0) {
            ASSERT_FALSE(parsed.isError()) << parsed.error().toString();
            EXPECT_DOUBLE_EQ(parsed.value(), c.value);
        } else {
            ASSERT_TRUE(parsed.isError());
            EXPECT_EQ(parsed.error().code, c.error);
        }
    }
}

TEST(StrictNumber, PairsNeedTheSeparatorAndTwoStrictNumbers)
{
    auto size = StrictNumber::parseIntegerPair("640x360", 'x', 2, 65535);
    ASSERT_FALSE(size.isError());
    EXPECT_EQ(size.value(), (std::pair<int64_t, int64_t> { 640, 360 }));
    // The rows cover trailing text, a missing separator, an empty half on either side, a second
    // separator, one in the wrong case, and a first half above 65535.
    for (const char* bad : { "640x360junk", "640", "640x", "x360", "640x360x2", "640X360", "4294967936x360" }) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(StrictNumber::parseIntegerPair(bad, 'x', 2, 65535).isError());
    }
    // The minus sign belongs to the first number, and each half has its own limits: -10 to 10,
    // then 0 to 10.
    auto range = StrictNumber::parseDecimalPair("-2,3", ',', { -10, 10 }, { 0, 10 });
    ASSERT_FALSE(range.isError());
    EXPECT_EQ(range.value(), (std::pair<double, double> { -2, 3 }));
    // -3 would pass the first half's limits but is below the second half's minimum of 0.
    EXPECT_TRUE(StrictNumber::parseDecimalPair("1,-3", ',', { -10, 10 }, { 0, 10 }).isError());
    EXPECT_TRUE(StrictNumber::parseDecimalPair("1;3", ',', { -10, 10 }, { 0, 10 }).isError());
}

} // namespace
