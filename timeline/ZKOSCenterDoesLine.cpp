/*
 * Builds the split timeline's play-head by passing kSplitTimelineFamily to the shared
 * CenterLineCore.
 */
#include "timeline/ZKOSCenterDoesLine.h"

std::shared_ptr<ZKOSCenterDoesLine> ZKOSCenterDoesLine::create(const tov::Rect& frame)
{
    return make<ZKOSCenterDoesLine>(frame);
}

ZKOSCenterDoesLine::ZKOSCenterDoesLine()
    : CenterLineCore(kSplitTimelineFamily)
{
}
