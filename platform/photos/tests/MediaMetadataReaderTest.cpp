/*
 * Feeds text to the static parsers for locations and dates, and compares the result with a value
 * or with nothing. Malformed text must give an empty optional, never a partly read value. No media
 * file is opened.
 */
#include "platform/photos/MediaMetadataReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tov {

namespace {

TEST(MediaMetadataReader, ReadsISO6709LocationsAndRefusesMalformedOnes)
{
    struct Case {
        std::string text;
        std::optional<GeoLocation> expected;
    };
    // Altitude and the closing slash may be missing. Text without a leading sign is refused, as
    // are a latitude beyond 90 and a latitude with no longitude after it.
    std::vector<Case> cases {
        { "+37.3318-122.0312/", GeoLocation { 37.3318, -122.0312, std::nullopt } },
        { "+48.8584+002.2945+035.000/", GeoLocation { 48.8584, 2.2945, 35.0 } },
        { "-33.8688+151.2093", GeoLocation { -33.8688, 151.2093, std::nullopt } },
        { "", std::nullopt },
        { "37.3318,-122.0312", std::nullopt },
        { "+95.0000+010.0000/", std::nullopt },
        { "+10.0/", std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(MediaMetadataReader::parseISO6709(testCase.text), testCase.expected);
    }
}

TEST(MediaMetadataReader, ReadsDatesWithAndWithoutZones)
{
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    // The offset is subtracted to reach UTC: 05:04:05+0200 is 03:04:05, while 03:04:05-00:30 is
    // 03:34:05, 1800 seconds later. A date without a zone is read as UTC.
    std::vector<Case> cases {
        { "2022-01-02T03:04:05.000000Z", 1641092645.0 },
        { "2022-01-02T05:04:05+0200", 1641092645.0 },
        { "2022-01-02T03:04:05-00:30", 1641094445.0 },
        { "2022-01-02 03:04:05", 1641092645.0 },
        { "2022-13-02T03:04:05Z", std::nullopt },
        { "yesterday", std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(MediaMetadataReader::parseISO8601(testCase.text), testCase.expected);
    }
    // 14:34 at +02:00 and 12:34 with an empty offset are the same moment.
    EXPECT_EQ(MediaMetadataReader::parseExifDate("2023:05:01 14:34:56", "+02:00"), 1682944496.0);
    EXPECT_EQ(MediaMetadataReader::parseExifDate("2023:05:01 12:34:56", ""), 1682944496.0);
    EXPECT_EQ(MediaMetadataReader::parseExifDate("0000:00:00 00:00:00", ""), std::nullopt);
}

} // namespace
} // namespace tov
