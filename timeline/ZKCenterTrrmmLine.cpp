/*
 * Builds the trim timeline's play-head by passing kTrimTimelineFamily to the shared
 * CenterLineCore.
 */
#include "timeline/ZKCenterTrrmmLine.h"

std::shared_ptr<ZKCenterTrrmmLine> ZKCenterTrrmmLine::create(const tov::Rect& frame)
{
    return make<ZKCenterTrrmmLine>(frame);
}

ZKCenterTrrmmLine::ZKCenterTrrmmLine()
    : CenterLineCore(kTrimTimelineFamily)
{
}
