/*
 * Builds the split timeline's ruler by passing kSplitTimelineFamily to the shared
 * TimelineMeasureCore.
 */
#include "timeline/ZKOSTimelineDoesMeasure.h"

std::shared_ptr<ZKOSTimelineDoesMeasure> ZKOSTimelineDoesMeasure::create(const tov::Rect& frame)
{
    return make<ZKOSTimelineDoesMeasure>(frame);
}

ZKOSTimelineDoesMeasure::ZKOSTimelineDoesMeasure()
    : TimelineMeasureCore(kSplitTimelineFamily)
{
}
