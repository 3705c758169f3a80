/*
 * Turns numbers, times and byte strings into short display texts, and reads colon-separated times
 * back. The numeric texts go through one small bounded printf wrapper. Play times all take their
 * layout from getNewTimeFromDurationSecond, and durationSeondAntiFormat undoes that layout for
 * values that are not negative. The regular-expression helpers funnel into
 * stringWithRegexRangeIndex. Nothing is kept between calls.
 */
#include "frame/base/ZKStringFormat.h"

#include "frame/base/ZKTextTrimming.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MD5.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/SystemText.h"
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ZKStringFormat {

namespace {

// The buffer caps the result at 63 characters, more than any pattern used here produces; a printf
// error gives an empty text.
template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, pattern, args...);
    if (length < 0)
        return {};
    // snprintf returns the length the full text would need, which can exceed the buffer; the
    // minimum keeps the copy inside it.
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

// The unit is chosen from the exact integer, before rounding, so a value just under a limit keeps
// the smaller unit: 999,999 prints as 1000.0 with the kilo pattern, not as 1.0 with the mega one.
// integerPattern must take an unsigned long long, the others a double.
std::string decimalUnits(uint64_t value, const char* integerPattern, const char* kiloPattern, const char* megaPattern,
    const char* gigaPattern)
{
    double v = static_cast<double>(value);
    if (value < 1000)
        return format(integerPattern, static_cast<unsigned long long>(value));
    if (value <= 999'999)
        return format(kiloPattern, v / 1000.0);
    if (value <= 999'999'999)
        return format(megaPattern, v / 1'000'000.0);
    return format(gigaPattern, v / 1'000'000'000.0);
}

// The leading integer of text as a number scan reads it: optional white space and
// sign, then digits; 0 when there are none. Saturates instead of overflowing.
int64_t leadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, because signed overflow is undefined. For
        // "9223372036854775808" the result so far is 922337203685477580 and the digit 8; the limit
        // is then 922337203685477579, so the maximum is returned, or the minimum after a minus
        // sign, which is that number exactly.
        if (result > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

int64_t saturatingMultiply(int64_t a, int64_t b)
{
    int64_t product;
    // An overflowing product has no zero factor, so differing signs mean it fell below the minimum
    // and equal signs that it rose above the maximum.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return product;
}

}

std::string stringWithFileSize(uint64_t bytes)
{
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * 1024;
    constexpr uint64_t kGiga = kMega * 1024;
    double v = static_cast<double>(bytes);
    if (bytes < kKilo)
        return format("%lluB", static_cast<unsigned long long>(bytes));
    // The limits apply before rounding: 1,048,575 bytes is still under one mega and prints as
    // "1024.0KB".
    if (bytes < kMega)
        return format("%.1fKB", v / kKilo);
    if (bytes < kGiga)
        return format("%.1fMB", v / kMega);
    return format("%.1fGB", v / kGiga);
}

std::string stringWithFileSizeInThousands(uint64_t bytes)
{
    return decimalUnits(bytes, "%lluB", "%.1fKB", "%.1fMB", "%.2fGB");
}

std::string stringWithBitRate(uint64_t bitsPerSecond)
{
    return decimalUnits(bitsPerSecond, "%llubps", "%.1fKbps", "%.1fMbps", "%.1fGbps");
}

std::string stringWithBitRateInThousands(uint64_t bitsPerSecond)
{
    // The rate units are decimal already, so both names give the same text.
    return stringWithBitRate(bitsPerSecond);
}

std::string humanReadableStringFromBytes(uint64_t bytes)
{
    static constexpr const char* kUnits[] = { "bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB" };
    constexpr size_t kLastUnit = std::size(kUnits) - 1;
    // Single precision on purpose: the texts shown are those of a float computation.
    float x = static_cast<float>(bytes);
    size_t unit = 0;
    // The scaling is exact, as 1/1024 is a power of two: 1536 becomes 1.5 and prints as "1.50 KB".
    // The largest uint64_t rounds to 2^64 as a float and ends at "16.00 EB"; the index test keeps
    // the loop inside the table whatever the input type.
    while (x > 1024.0f && unit < kLastUnit) {
        x *= 1.0f / 1024.0f;
        ++unit;
    }
    return format("%4.2f %s", static_cast<double>(x), kUnits[unit]);
}

std::string getNewTimeFromDurationSecond(int64_t seconds)
{
    if (seconds < 0)
        return "--:--";
    auto s = static_cast<long long>(seconds);
    if (seconds <= 9)
        return format("0:0%lld", s);
    if (seconds <= 59)
        return format("0:%lld", s);
    long long minutes = s / 60;
    long long rest = s % 60;
    // The zero is part of the pattern, chosen by the size of the rest: 65 gives 1 and 5, shown as
    // "1:05", while 75 gives "1:15".
    return format(rest > 9 ? "%lld:%lld" : "%lld:0%lld", minutes, rest);
}

std::string timeDisplayForMillisecond(int64_t milliseconds)
{
    // Integer division truncates toward zero, as the seconds are meant to.
    return getNewTimeFromDurationSecond(milliseconds / 1000);
}

std::string embeddableInSentence(std::string_view value)
{
    // The app's language decides, not the characters of value, so an empty value is wrapped as
    // well.
    if (!tov::SystemText::isRightToLeft(tov::SystemText::language()))
        return std::string(value);
    static constexpr const char* kFirstStrongIsolate = "\u2068";
    static constexpr const char* kPopDirectionalIsolate = "\u2069";
    return kFirstStrongIsolate + std::string(value) + kPopDirectionalIsolate;
}

std::string lengthDisplayForSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return getNewTimeFromDurationSecond(-1);
    // Clamped so that the conversion is defined; no item lasts that long.
    const double whole = std::nearbyint(std::clamp(seconds, -1.0e15, 1.0e15));
    // A small negative length can still round to zero: -0.4 shows as "0:00", while -0.6 becomes -1
    // and shows as "--:--".
    return getNewTimeFromDurationSecond(static_cast<int64_t>(whole));
}

// Works from the last piece to the first, each weighing 60 times the one after it: "1:00:05" adds
// 5 x 1, 0 x 60 and 1 x 3600. There is no limit on the number of pieces, and an empty one counts
// as 0, so "1:" is 60. A sign belongs to its own piece only: "-1:30" is 30 - 60 = -30.
int64_t durationSeondAntiFormat(std::string_view time)
{
    int64_t total = 0;
    int64_t weight = 1;
    while (true) {
        size_t colon = time.rfind(':');
        std::string_view piece = colon == std::string_view::npos ? time : time.substr(colon + 1);
        total = saturatingAdd(total, saturatingMultiply(leadingInteger(piece), weight));
        if (colon == std::string_view::npos)
            break;
        time = time.substr(0, colon);
        // Saturates, since a long run of colons would otherwise overflow the weight.
        weight = saturatingMultiply(weight, 60);
    }
    return total;
}

std::string percentIntegerForFloat(float value)
{
    // The product is taken in single precision, as the value is a float: 0.29 shows as
    // 29%, where a double product would truncate 28.99999... to 28%.
    double scaled = static_cast<double>(value * 100.0f);
    long percent = 0;
    // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
    // undefined for it. The limits use >= and <= because the largest long may round up when turned
    // into a double, and that rounded value no longer fits a long.
    if (std::isnan(scaled))
        percent = 0;
    else if (scaled >= static_cast<double>(std::numeric_limits<long>::max()))
        percent = std::numeric_limits<long>::max();
    else if (scaled <= static_cast<double>(std::numeric_limits<long>::min()))
        percent = std::numeric_limits<long>::min();
    else
        percent = static_cast<long>(scaled);
    return format("%ld%%", percent);
}

std::string dateDisplayStringForDate(std::chrono::system_clock::time_point date)
{
    using tov::DateFormatter;
    return DateFormatter::format(date, DateFormatter::Style::Short, DateFormatter::Style::None, tov::Locale::current());
}

std::string dateTimeDisplayStringForDate(std::chrono::system_clock::time_point date)
{
    using tov::DateFormatter;
    return DateFormatter::format(date, DateFormatter::Style::Short, DateFormatter::Style::Medium, tov::Locale::current());
}

std::string md5ForString(std::string_view text)
{
    return tov::MD5::hex(text);
}

std::string stringWithUTF8ORGBKString(std::string_view bytes)
{
    return tov::TextEncoding::decodeUTF8OrGB18030(bytes);
}

std::optional<std::string> stringWithRegexRangeIndex(std::string_view text, std::string_view pattern, int groupIndex)
{
    auto regex = tov::Regex::create(pattern);
    if (regex.isError())
        return std::nullopt;
    // Without groups only index 0, the whole match, exists. This lets stringWithRegex ask for
    // group 1 whatever the pattern.
    if (regex->captureGroupCount() == 0)
        groupIndex = 0;
    return regex->firstMatchGroup(text, groupIndex);
}

std::optional<std::string> stringWithRegex(std::string_view text, std::string_view pattern)
{
    return stringWithRegexRangeIndex(text, pattern, 1);
}

std::optional<std::string> extension(std::string_view fileName)
{
    // The first part is greedy and so takes in earlier dots, leaving the last dot that still has
    // text after it: "a.tar.gz" splits into "a.tar" and "gz", but "a.b." gives "b.".
    return stringWithRegex(fileName, ".+\\.(.+)");
}

std::string checkStringReplaceIfNotValid(const std::optional<std::string>& text, const std::string& replacement)
{
    if (!text || ZKTextTrimming::trimWhitespaceAndNewlines(*text).empty())
        return replacement;
    // Trimming serves only the blank test; the text goes back with its outer spaces intact.
    return *text;
}

}
