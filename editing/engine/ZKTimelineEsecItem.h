#pragma once

// The base of everything a timeline holds: which stretch of its source is used
// (timeRange, source time) and where it goes in the composition
// (startTimeInTimeline; invalid means "at the running position", 0 for the
// first item). Main thread; shared by reference between timelines.

#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"

class ZKTimelineEsecItem {
public:
    virtual ~ZKTimelineEsecItem() = default;

    tov::TimeRange timeRange { tov::TimeRange::invalid() };
    tov::MediaTime startTimeInTimeline { tov::MediaTime::invalid() };
};
