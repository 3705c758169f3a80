#pragma once

// A range of media time: a start and a duration. A duration of positive infinity
// means "from start to the end", which is how readers and exporters say "the
// whole asset". Plain value.

#include "platform/media/MediaTime.h"

#include <string>

namespace tov {

struct TimeRange {
    MediaTime start;
    MediaTime duration;

    static TimeRange make(MediaTime start, MediaTime duration) { return { start, duration }; }
    static TimeRange fromTimeToTime(MediaTime start, MediaTime end) { return { start, end - start }; }
    static TimeRange zero() { return { MediaTime::zero(), MediaTime::zero() }; }
    static TimeRange invalid() { return {}; }
    // Start 0, duration positive infinity.
    static TimeRange everything() { return { MediaTime::zero(), MediaTime::positiveInfinity() }; }

    // start + duration (positive infinity for an open-ended range).
    MediaTime end() const { return start + duration; }
    // Start and duration valid, start numeric, duration numeric and not negative or +∞.
    bool isValid() const;
    bool isEmpty() const { return isValid() && duration == MediaTime::zero(); }
    // start <= time < end.
    bool containsTime(const MediaTime& time) const;
    bool containsTimeRange(const TimeRange& other) const;
    // The overlap; empty (at the later start) when the ranges do not meet.
    TimeRange intersection(const TimeRange& other) const;

    std::string toString() const { return "{" + start.toString() + ", " + duration.toString() + "}"; }
    friend bool operator==(const TimeRange& a, const TimeRange& b) { return a.start == b.start && a.duration == b.duration; }
};

} // namespace tov
