/*
 * Turns the distance between two times into a phrase such as "3 hours ago". The sign of the
 * difference gives the direction and its size picks one unit and a whole count. ICU words the
 * result from a formatter cached per thread and language, and plain English stands in whenever ICU
 * has no formatter or fails to format.
 */
#include "platform/foundation/RelativeDateFormatter.h"

#include "platform/foundation/SystemText.h"

#include <cmath>
#include <map>
#include <memory>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

namespace tov {

namespace {

// The formatter of a language on this thread; null when ICU has none for it.
icu::RelativeDateTimeFormatter* formatterFor(const std::string& language)
{
    // One map per thread, so lookups need no lock and the returned pointer stays valid until the
    // thread ends: entries are never removed.
    thread_local std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
    auto found = formatters.find(language);
    if (found != formatters.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language, status);
    std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    if (U_SUCCESS(status)) {
        formatter = std::make_unique<icu::RelativeDateTimeFormatter>(locale, status);
        if (U_FAILURE(status))
            formatter.reset();
    }
    // A failure is stored as a null entry too, so an unsupported language is tried once per thread
    // and not on each call.
    return formatters.emplace(language, std::move(formatter)).first->second.get();
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// English, for a language ICU cannot format.
std::string english(long long count, const char* unit, bool past)
{
    std::string amount = std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
    return past ? amount + " ago" : "in " + amount;
}

}

std::string RelativeDateFormatter::localizedString(TimePoint date, TimePoint reference)
{
    return localizedString(date, reference, SystemText::language());
}

// Positive differences (date after reference) are the future. 90 minutes ahead is 5400 seconds,
// which reaches kHour but not kDay, so the count is 5400 / 3600 = 1.5, cut to 1 hour.
std::string RelativeDateFormatter::localizedString(TimePoint date, TimePoint reference, const std::string& language)
{
    using namespace std::chrono;
    auto* formatter = formatterFor(language);
    const double difference = duration<double>(date - reference).count();
    const double magnitude = std::fabs(difference);
    if (magnitude < 1) {
        if (!formatter)
            return "now";
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString text;
        formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
        return U_SUCCESS(status) ? utf8(text) : "now";
    }

    constexpr double kMinute = 60, kHour = 3600, kDay = 86400, kWeek = 7 * kDay;
    // The mean Gregorian month and year, so that counts do not drift over long spans.
    constexpr double kMonth = 30.436875 * kDay, kYear = 365.2425 * kDay;
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
        const char* name;
    };
    // Seconds remain when no threshold below is met. The tests run from the largest unit down, so
    // the first hit is the largest that fits.
    Unit unit { 1, UDAT_REL_UNIT_SECOND, "second" };
    if (magnitude >= kYear)
        unit = { kYear, UDAT_REL_UNIT_YEAR, "year" };
    else if (magnitude >= 30 * kDay)
        unit = { kMonth, UDAT_REL_UNIT_MONTH, "month" };
    else if (magnitude >= kWeek)
        unit = { kWeek, UDAT_REL_UNIT_WEEK, "week" };
    else if (magnitude >= kDay)
        unit = { kDay, UDAT_REL_UNIT_DAY, "day" };
    else if (magnitude >= kHour)
        unit = { kHour, UDAT_REL_UNIT_HOUR, "hour" };
    else if (magnitude >= kMinute)
        unit = { kMinute, UDAT_REL_UNIT_MINUTE, "minute" };
    // Months start at 30 days but are divided by 30.436875, so exactly 30 days gives 0.98, cut to
    // 0; the floor of 1 makes that "1 month". 365 days is still under kYear and gives 11 months.
    long long count = static_cast<long long>(magnitude / unit.seconds);
    if (count < 1)
        count = 1;
    const bool past = difference < 0;
    if (!formatter)
        return english(count, unit.name, past);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    // The sign carries the direction, and count is at least 1, so it is never lost in a zero. The
    // numeric form keeps "1 day ago" where ICU's other form could say "yesterday".
    formatter->formatNumeric(static_cast<double>(past ? -count : count), unit.unit, text, status);
    return U_SUCCESS(status) ? utf8(text) : english(count, unit.name, past);
}

} // namespace tov
