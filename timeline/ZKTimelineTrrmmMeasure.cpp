/*
 * Builds the trim timeline's ruler by passing kTrimTimelineFamily to the shared
 * TimelineMeasureCore.
 */
#include "timeline/ZKTimelineTrrmmMeasure.h"

std::shared_ptr<ZKTimelineTrrmmMeasure> ZKTimelineTrrmmMeasure::create(const tov::Rect& frame)
{
    return make<ZKTimelineTrrmmMeasure>(frame);
}

ZKTimelineTrrmmMeasure::ZKTimelineTrrmmMeasure()
    : TimelineMeasureCore(kTrimTimelineFamily)
{
}
