/*
 * Checks, compares and intersects half-open time ranges, with isValid guarding the other
 * operations so that invalid operands give false or an invalid range.
 */
#include "platform/media/TimeRange.h"

namespace tov {

bool TimeRange::isValid() const
{
    if (!start.isNumeric() || !duration.isValid() || duration.isIndefinite() || duration.isNegativeInfinity())
        return false;
    return duration.isPositiveInfinity() || duration >= MediaTime::zero();
}

bool TimeRange::containsTime(const MediaTime& time) const
{
    return isValid() && time.isNumeric() && time >= start && time < end();
}

bool TimeRange::containsTimeRange(const TimeRange& other) const
{
    return isValid() && other.isValid() && other.start >= start && other.end() <= end();
}

TimeRange TimeRange::intersection(const TimeRange& other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    MediaTime s = MediaTime::maximum(start, other.start);
    MediaTime e = MediaTime::minimum(end(), other.end());
    // Ranges that only touch count as not meeting: [0, 5) and [5, 8) give an empty range at 5, and
    // [0, 2) with [5, 8) does too.
    if (e <= s)
        return { s, MediaTime::zero() };
    return fromTimeToTime(s, e);
}

} // namespace tov
