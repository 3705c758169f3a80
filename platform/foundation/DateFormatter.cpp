/*
 * Turns a time point into text by walking a pattern letter by letter over broken-down calendar
 * fields. The overload that takes styles first picks a date pattern and a time pattern from a
 * constant table of locales, runs each through the pattern overload and joins the two results.
 * Calendar fields hold whole seconds only, so the fraction of a second is split off first and
 * travels beside them.
 */
#include "platform/foundation/DateFormatter.h"

#include <ctime>

namespace tov {

namespace {

constexpr const char* kMonths[] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };
constexpr const char* kWeekdays[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

// The width is a minimum: longer numbers are not cut. Zeros go in before the sign is added, so -5
// at width 3 gives "-005".
std::string padded(long value, size_t width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Four letters give the whole name, five or more the first letter and fewer the first three:
// "February", "F", "Feb".
std::string name(const char* full, size_t count)
{
    std::string text = full;
    if (count == 4)
        return text;
    return text.substr(0, count >= 5 ? 1 : 3);
}

// The sign is taken first and the division works on the magnitude, so both parts stay positive.
// For -12600 seconds that is 210 minutes, hence "-0330", "GMT-03:30" for four letters and "-03:30"
// for five.
std::string offset(long seconds, size_t count)
{
    if (count == 5 && seconds == 0)
        return "Z";
    char sign = seconds < 0 ? '-' : '+';
    long minutes = (seconds < 0 ? -seconds : seconds) / 60;
    std::string hours = padded(minutes / 60, 2), rest = padded(minutes % 60, 2);
    if (count == 4)
        return "GMT" + std::string(1, sign) + hours + ":" + rest;
    if (count == 5)
        return std::string(1, sign) + hours + ":" + rest;
    return std::string(1, sign) + hours + rest;
}

struct Patterns {
    const char* language;
    const char* region; // empty: any region
    const char* shortDate;
    const char* mediumTime;
    const char* joiner;
};

// The common locales' own patterns; anything else takes the first (US English) row.
constexpr Patterns kPatterns[] = {
    { "en", "", "M/d/yy", "h:mm:ss a", ", " },
    { "en", "GB", "dd/MM/yyyy", "HH:mm:ss", ", " },
    { "en", "IE", "dd/MM/yyyy", "HH:mm:ss", ", " },
    { "en", "AU", "d/M/yy", "h:mm:ss a", ", " },
    { "de", "", "dd.MM.yy", "HH:mm:ss", ", " },
    { "fr", "", "dd/MM/yyyy", "HH:mm:ss", " " },
    { "es", "", "d/M/yy", "H:mm:ss", ", " },
    { "it", "", "dd/MM/yy", "HH:mm:ss", ", " },
    { "pt", "", "dd/MM/yyyy", "HH:mm:ss", " " },
    { "ru", "", "dd.MM.yyyy", "HH:mm:ss", ", " },
    { "ja", "", "yyyy/MM/dd", "H:mm:ss", " " },
    { "zh", "", "yyyy/M/d", "HH:mm:ss", " " },
};

// Needs two passes because the plain "en" row stands before the "en" rows with a region: a single
// pass accepting either would give en_GB the US patterns. A German locale with a region has no
// exact row and takes the plain "de" one in the second pass.
const Patterns& patternsFor(const Locale& locale)
{
    for (const auto& row : kPatterns) {
        if (locale.languageCode() == row.language && locale.regionCode() == row.region)
            return row;
    }
    for (const auto& row : kPatterns) {
        if (locale.languageCode() == row.language && *row.region == '\0')
            return row;
    }
    return kPatterns[0];
}

} // namespace

std::string DateFormatter::format(TimePoint date, std::string_view pattern, TimeZone zone)
{
    using namespace std::chrono;
    auto micros = duration_cast<microseconds>(date.time_since_epoch()).count();
    // Floor division, so instants before 1970 keep a positive fraction of a second.
    long long seconds = micros / 1000000;
    // One microsecond before 1970 gives 0 seconds and a fraction of -1, which becomes -1 second
    // and 999999.
    long long fraction = micros % 1000000;
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm fields {};
    if (zone == TimeZone::UTC)
        gmtime_r(&whole, &fields);
    else
        localtime_r(&whole, &fields);

    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char letter = pattern[i];
        // A doubled quote outside quoted text is one literal quote and opens nothing.
        if (letter == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            // Copies up to the closing quote, with a doubled quote inside standing for one:
            // 'o''clock' gives o'clock. Without a closing quote the rest of the pattern is
            // literal.
            size_t end = i + 1;
            while (end < pattern.size()) {
                if (pattern[end] == '\'' && end + 1 < pattern.size() && pattern[end + 1] == '\'') {
                    out += '\'';
                    end += 2;
                } else if (pattern[end] == '\'') {
                    break;
                } else {
                    out += pattern[end++];
                }
            }
            // After an unclosed quote this is one past the pattern's size, which still ends the
            // loop.
            i = end + 1;
            continue;
        }
        // A run of the same letter is one field and its length picks the form, so "yyyyMMdd"
        // splits into three fields without separators.
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == letter)
            ++count;
        i += count;
        int hour = fields.tm_hour;
        switch (letter) {
        case 'y': {
            // Only exactly two letters shorten the year: for 2024 "yy" gives "24", while "y" and
            // "yyyy" give "2024".
            long year = fields.tm_year + 1900L;
            out += count == 2 ? padded(year % 100, 2) : padded(year, count);
            break;
        }
        case 'M':
            out += count >= 3 ? name(kMonths[fields.tm_mon], count) : padded(fields.tm_mon + 1, count);
            break;
        case 'd':
            out += padded(fields.tm_mday, count);
            break;
        case 'E':
            out += name(kWeekdays[fields.tm_wday], count < 3 ? 3 : count);
            break;
        case 'a':
            out += hour < 12 ? "AM" : "PM";
            break;
        case 'H':
            out += padded(hour, count);
            break;
        case 'h':
            // Midnight and noon both leave remainder 0 and show as 12; 13 shows as 1.
            out += padded(hour % 12 == 0 ? 12 : hour % 12, count);
            break;
        case 'k':
            out += padded(hour == 0 ? 24 : hour, count);
            break;
        case 'K':
            out += padded(hour % 12, count);
            break;
        case 'm':
            out += padded(fields.tm_min, count);
            break;
        case 's':
            out += padded(fields.tm_sec, count);
            break;
        case 'S': {
            // Padding to six digits first keeps leading zeros: 5000 microseconds become "005000",
            // so SSS gives "005". Letters beyond the sixth add zeros.
            std::string digits = padded(fraction, 6);
            out += count <= 6 ? digits.substr(0, count) : digits + std::string(count - 6, '0');
            break;
        }
        case 'Z':
            // The local offset is the one localtime_r found for this very instant, so it follows
            // daylight saving time.
            out += offset(zone == TimeZone::UTC ? 0 : fields.tm_gmtoff, count);
            break;
        default:
            out.append(count, letter);
            break;
        }
    }
    return out;
}

std::string DateFormatter::datePattern(Style style, const Locale& locale)
{
    // FIXME: the medium date style ("Jan 2, 2024") when a caller needs it; the short one serves both now.
    return style == Style::None ? std::string() : patternsFor(locale).shortDate;
}

std::string DateFormatter::timePattern(Style style, const Locale& locale)
{
    if (style == Style::None)
        return {};
    std::string pattern = patternsFor(locale).mediumTime;
    if (style == Style::Short) {
        // The short time style is the medium one without seconds.
        auto seconds = pattern.find(":ss");
        // Cutting from the middle keeps what follows the seconds: "h:mm:ss a" becomes "h:mm a".
        if (seconds != std::string::npos)
            pattern.erase(seconds, 3);
    }
    return pattern;
}

std::string DateFormatter::format(TimePoint date, Style dateStyle, Style timeStyle, const Locale& locale, TimeZone zone)
{
    std::string datePart = format(date, datePattern(dateStyle, locale), zone);
    std::string timePart = format(date, timePattern(timeStyle, locale), zone);
    // Style::None gives an empty pattern and so an empty part; the joiner is then left out, so no
    // stray ", " remains.
    if (datePart.empty() || timePart.empty())
        return datePart + timePart;
    return datePart + patternsFor(locale).joiner + timePart;
}

} // namespace tov
