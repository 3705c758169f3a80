#pragma once

// One trim knob: an invisible 30-point touch target in the timeline container that
// marks the trim start or end. Shared by both families. Main thread only.

#include "platform/ui/View.h"

#include <memory>

class TimelineContainerCore;
class TrimRangeCore;

class TrimKnobCore : public tov::View {
public:
    std::weak_ptr<TimelineContainerCore> timelineView;
    std::weak_ptr<TrimRangeCore> trimView;
    // Seconds.
    double knobTimePoint { 0 };
    // The knob's time as placed by the last layout, in container x.
    double knobPositionOnScreen { 0 };

    void attachKnob(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TrimRangeCore>& trimView);

protected:
    TrimKnobCore();
};
