#include "platform/foundation/RelativeDateFormatter.h"

#include <cmath>

namespace tov {

std::string RelativeDateFormatter::localizedString(TimePoint date, TimePoint reference)
{
    using namespace std::chrono;
    const double difference = duration<double>(date - reference).count();
    const double magnitude = std::fabs(difference);
    if (magnitude < 1)
        return "now";

    constexpr double kMinute = 60, kHour = 3600, kDay = 86400, kWeek = 7 * kDay;
    // The mean Gregorian month and year, so that counts do not drift over long spans.
    constexpr double kMonth = 30.436875 * kDay, kYear = 365.2425 * kDay;
    struct Unit {
        double seconds;
        const char* name;
    };
    Unit unit { 1, "second" };
    if (magnitude >= kYear)
        unit = { kYear, "year" };
    else if (magnitude >= 30 * kDay)
        unit = { kMonth, "month" };
    else if (magnitude >= kWeek)
        unit = { kWeek, "week" };
    else if (magnitude >= kDay)
        unit = { kDay, "day" };
    else if (magnitude >= kHour)
        unit = { kHour, "hour" };
    else if (magnitude >= kMinute)
        unit = { kMinute, "minute" };
    long long count = static_cast<long long>(magnitude / unit.seconds);
    if (count < 1)
        count = 1;
    std::string amount = std::to_string(count) + " " + unit.name + (count == 1 ? "" : "s");
    return difference < 0 ? amount + " ago" : "in " + amount;
}

} // namespace tov
