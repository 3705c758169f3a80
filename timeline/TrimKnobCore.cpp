#include "timeline/TrimKnobCore.h"

#include "timeline/TimelineContainerCore.h"
#include "timeline/TrimRangeCore.h"

using namespace tov;

TrimKnobCore::TrimKnobCore()
{
    setBackgroundColor(Color::clear());
    userInteractionEnabled = true;
    multipleTouchEnabled = true;
}

void TrimKnobCore::attachKnob(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TrimRangeCore>& range)
{
    timelineView = container;
    trimView = range;
}
