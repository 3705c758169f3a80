/*
 * Checks the text helpers mostly through tables of input and expected output: sizes, bit rates,
 * durations, percentages, digests, pattern matches, name decoding and dates. The size helpers
 * differ in where they change unit and in how many decimals they print, so their tables sit on
 * both sides of each boundary. Tests whose result depends on language or region set a locale
 * override before they call the helper.
 */
#include "frame/base/ZKStringFormat.h"

#include "platform/foundation/Locale.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace ZKStringFormat;

namespace {

// One row of the size, bit rate and byte tables. The value has 64 bits because the byte table goes
// up to the largest uint64_t.
struct SizeCase {
    uint64_t value;
    const char* expected;
};

}

TEST(ZKStringFormat, FileSizesInBinaryUnitsSwitchAtPowersOf1024)
{
    // The unit is chosen before rounding. 1,048,575 is one byte short of a megabyte, so it is
    // divided by 1024 once, giving 1023.999, and prints as 1024.0KB.
    const SizeCase cases[] = {
        { 0, "0B" },
        { 1023, "1023B" },
        { 1024, "1.0KB" },
        { 1536, "1.5KB" },
        { 1'048'575, "1024.0KB" },
        { 1'048'576, "1.0MB" },
        { 1'073'741'823, "1024.0MB" },
        { 1'073'741'824, "1.0GB" },
        { 5'905'580'032, "5.5GB" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(stringWithFileSize(c.value), c.expected);
    }
}

TEST(ZKStringFormat, FileSizesInDecimalUnitsSwitchAtPowersOf1000)
{
    // Gigabytes carry two decimals here, the smaller units one. 999,999 is still below the
    // megabyte limit, so 999.999 rounds to 1000.0KB.
    const SizeCase cases[] = {
        { 999, "999B" },
        { 1000, "1.0KB" },
        { 999'999, "1000.0KB" },
        { 1'000'000, "1.0MB" },
        { 999'999'999, "1000.0MB" },
        { 1'000'000'000, "1.00GB" },
        { 2'500'000'000, "2.50GB" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(stringWithFileSizeInThousands(c.value), c.expected);
    }
}

TEST(ZKStringFormat, BitRatesUseDecimalUnitsWithOneDecimal)
{
    const SizeCase cases[] = {
        { 0, "0bps" },
        { 999, "999bps" },
        { 1000, "1.0Kbps" },
        { 128'000, "128.0Kbps" },
        { 999'999, "1000.0Kbps" },
        { 3'500'000, "3.5Mbps" },
        { 1'000'000'000, "1.0Gbps" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(stringWithBitRate(c.value), c.expected);
        // Both functions must give the same text, as bit rates count in thousands either way.
        EXPECT_EQ(stringWithBitRateInThousands(c.value), c.expected);
    }
}

TEST(ZKStringFormat, HumanReadableBytesStepWhileAbove1024)
{
    // The value is divided only while it is above 1024, so 1024 itself stays in bytes. The largest
    // value, just under 2^64, takes six steps, a division by 2^60, and ends at 16.00 EB.
    const SizeCase cases[] = {
        { 0, "0.00 bytes" },
        { 1024, "1024.00 bytes" },
        { 1025, "1.00 KB" },
        { 1'572'864, "1.50 MB" },
        { std::numeric_limits<uint64_t>::max(), "16.00 EB" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(humanReadableStringFromBytes(c.value), c.expected);
    }
}

TEST(ZKStringFormat, DurationsShowMinutesAndSecondsWithoutAnHourField)
{
    // Minutes never carry into hours: 3725 is 62 * 60 + 5 and shows as 62:05. A negative duration
    // shows the placeholder.
    const struct {
        int64_t seconds;
        const char* expected;
    } cases[] = {
        { -1, "--:--" },
        { 0, "0:00" },
        { 9, "0:09" },
        { 10, "0:10" },
        { 59, "0:59" },
        { 60, "1:00" },
        { 61, "1:01" },
        { 70, "1:10" },
        { 3600, "60:00" },
        { 3725, "62:05" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(getNewTimeFromDurationSecond(c.seconds), c.expected);
    }
}

TEST(ZKStringFormat, MillisecondsTruncateTowardZeroBeforeFormatting)
{
    EXPECT_EQ(timeDisplayForMillisecond(59'999), "0:59");
    EXPECT_EQ(timeDisplayForMillisecond(60'000), "1:00");
    // -500 / 1000 truncates to 0 and so counts as a valid zero length, while -1000 becomes -1 and
    // gets the placeholder.
    EXPECT_EQ(timeDisplayForMillisecond(-500), "0:00");
    EXPECT_EQ(timeDisplayForMillisecond(-1000), "--:--");
}

TEST(ZKStringFormat, AnItemsLengthRoundsToTheNearestSecondAsThePickerShowsIt)
{
    // Rounding comes before the sign is judged: -0.4 rounds to zero and shows 0:00, but -1.2
    // rounds to -1 and shows the placeholder, as NaN does. 59.6 rounds to 60 and carries into the
    // minutes.
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        { 5.8, "0:06" },
        { 5.2, "0:05" },
        { 0.4, "0:00" },
        // An exact half goes to the even neighbour, as "%0.0f" prints it.
        { 2.5, "0:02" },
        { 3.5, "0:04" },
        { 59.6, "1:00" },
        { -0.4, "0:00" },
        { -1.2, "--:--" },
        { std::nan(""), "--:--" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(lengthDisplayForSeconds(c.seconds), c.expected);
    }
}

TEST(ZKStringFormat, AValueSetIntoARightToLeftSentenceIsIsolated)
{
    const std::string value = "73.10 GB";
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "en" });
    EXPECT_EQ(embeddableInSentence(value), value);
    // U+2068 and U+2069 are Unicode's isolate marks. They keep the number and its unit in order
    // inside right-to-left text; a left-to-right language gets the value unchanged.
    for (const char* language : { "ar", "he" }) {
        SCOPED_TRACE(language);
        tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { language });
        EXPECT_EQ(embeddableInSentence(value), "\u2068" + value + "\u2069");
    }
}

TEST(ZKStringFormat, ColonSeparatedTimesReadBackAsSeconds)
{
    // Each colon multiplies the total so far by 60: 1:00:05 is (1 * 60 + 0) * 60 + 5 = 3605. A
    // part that is no number counts as 0, and a value too large stops at the int64_t maximum
    // instead of wrapping.
    const struct {
        const char* text;
        int64_t expected;
    } cases[] = {
        { "1:30", 90 },
        { "1:00:05", 3605 },
        { "45", 45 },
        { "0:09", 9 },
        { "", 0 },
        { "x:5", 5 },
        { "99999999999999999999:00", std::numeric_limits<int64_t>::max() },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(durationSeondAntiFormat(c.text), c.expected);
    }
}

TEST(ZKStringFormat, PercentagesTruncateAndNeverTurnNaNOrInfinityIntoGarbage)
{
    EXPECT_EQ(percentIntegerForFloat(0.5f), "50%");
    // 0.29f is stored slightly below 0.29. Multiplied by 100 in float it rounds to 29, but in
    // double it would be 28.999999 and truncate to 28, so the precision of the product matters.
    EXPECT_EQ(percentIntegerForFloat(0.29f), "29%");
    EXPECT_EQ(percentIntegerForFloat(0.999f), "99%");
    EXPECT_EQ(percentIntegerForFloat(-0.25f), "-25%");
    // Converting NaN or infinity to an integer is undefined in C++, so these inputs need fixed
    // answers: 0 for NaN and the ends of long for the infinities. The expected text comes from
    // numeric_limits because the width of long differs between platforms.
    EXPECT_EQ(percentIntegerForFloat(std::nanf("")), "0%");
    EXPECT_EQ(percentIntegerForFloat(INFINITY), std::to_string(std::numeric_limits<long>::max()) + "%");
    EXPECT_EQ(percentIntegerForFloat(-INFINITY), std::to_string(std::numeric_limits<long>::min()) + "%");
}

TEST(ZKStringFormat, BlankTextsAreReplaced)
{
    EXPECT_EQ(checkStringReplaceIfNotValid(std::nullopt, "none"), "none");
    EXPECT_EQ(checkStringReplaceIfNotValid("", "none"), "none");
    // Blank also covers spaces outside ASCII, given here as UTF-8 bytes. Text with any visible
    // content is returned with its outer spaces intact.
    EXPECT_EQ(checkStringReplaceIfNotValid(" \t\r\n\xE3\x80\x80\xC2\xA0", "none"), "none");
    EXPECT_EQ(checkStringReplaceIfNotValid(" clip ", "none"), " clip ");
}

TEST(ZKStringFormat, Md5FollowsThePublishedTestVectors)
{
    // The 80-character text is longer than MD5's 64-byte block, so it also tests carrying state
    // from one block to the next.
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(md5ForString(c.text), c.digest);
    }
}

TEST(ZKStringFormat, RegexCapturesAGroupOrTheWholeMatchAndExtensionsFollowTheLastDot)
{
    // Without an index the first group is returned. A pattern with no groups yields the whole
    // match at index 1, while no match, a group number too high or a pattern that does not compile
    // yields no value.
    EXPECT_EQ(stringWithRegex("clip_1920x1080.mp4", "(\\d+)x(\\d+)"), "1920");
    EXPECT_EQ(stringWithRegexRangeIndex("clip_1920x1080.mp4", "(\\d+)x(\\d+)", 2), "1080");
    EXPECT_EQ(stringWithRegexRangeIndex("clip_1920x1080.mp4", "\\d+x\\d+", 1), "1920x1080");
    EXPECT_EQ(stringWithRegexRangeIndex("clip", "(\\d+)", 1), std::nullopt);
    EXPECT_EQ(stringWithRegexRangeIndex("clip1", "(\\d+)", 3), std::nullopt);
    EXPECT_EQ(stringWithRegex("clip", "(unclosed"), std::nullopt);

    EXPECT_EQ(extension("movie.mp4"), "mp4");
    EXPECT_EQ(extension("backup.tar.gz"), "gz");
    EXPECT_EQ(extension("noextension"), std::nullopt);
    EXPECT_EQ(extension(".hidden"), std::nullopt);
}

TEST(ZKStringFormat, NamesDecodeAsUtf8OrElseAsGb18030)
{
    // Bytes that are valid UTF-8 come back unchanged. The second name is not valid UTF-8, which is
    // what triggers the other decoding.
    EXPECT_EQ(stringWithUTF8ORGBKString("\xE8\xA7\x86\xE9\xA2\x91.mp4"), "\xE8\xA7\x86\xE9\xA2\x91.mp4");
    // "视频" in GB 18030.
    EXPECT_EQ(stringWithUTF8ORGBKString("\xCA\xD3\xC6\xB5.mp4"), "\xE8\xA7\x86\xE9\xA2\x91.mp4");
}

TEST(ZKStringFormat, DatesUseTheLocalesShortDateAndMediumTime)
{
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "en-US" });
    tov::Locale::setRegionOverride("US");
    // Noon UTC keeps the calendar day in every time zone from -11 to +11.
    auto date = std::chrono::sys_days { std::chrono::year { 2024 } / 1 / 2 } + std::chrono::hours { 12 };
    std::string day = dateDisplayStringForDate(date);
    std::string dayAndTime = dateTimeDisplayStringForDate(date);
    tov::Locale::setPreferredLanguagesOverride(std::nullopt);
    tov::Locale::setRegionOverride(std::nullopt);

    EXPECT_EQ(day, "1/2/24");
    // The hour depends on the time zone of the machine, so only the date and the AM or PM ending
    // are compared.
    EXPECT_TRUE(dayAndTime.starts_with("1/2/24, ")) << dayAndTime;
    EXPECT_TRUE(dayAndTime.ends_with(" AM") || dayAndTime.ends_with(" PM")) << dayAndTime;
}
