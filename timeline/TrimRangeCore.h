#pragma once

// The trim range over a timeline and its two knobs, shared by both families: knob
// times, placement for the current zoom and scroll, reset for a new duration. It takes
// no touches itself. Main thread only; the container and scroller are held weakly.
// FIXME: the range drawing, knob dragging, edge auto-scroll and animated moves come
// with the trim range work; this is what the timeline's body needs of it.

#include "platform/ui/View.h"

#include <memory>

class TimelineContainerCore;
class TimelineScrollerCore;
class TrimKnobCore;
class VideoTimelineCore;

class TrimRangeCore : public tov::View {
public:
    std::weak_ptr<VideoTimelineCore> mainView;
    std::weak_ptr<TimelineContainerCore> timelineView;
    std::weak_ptr<TimelineScrollerCore> parentScroller;
    std::shared_ptr<TrimKnobCore> startKnob;
    std::shared_ptr<TrimKnobCore> endKnob;
    double movieDuration { 0 };
    static constexpr bool canPassThroughEachKnobs = true;
    static constexpr double knobWidth = 20;
    static constexpr double knobWidthExtend = 5;

    void attachToTimeline(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TimelineScrollerCore>& scroller);
    void resetForDuration(double seconds);
    // Does nothing while hidden.
    void layoutKnobs();
    double knobScreenPosition(const TrimKnobCore& knob) const;

protected:
    TrimRangeCore(std::shared_ptr<TrimKnobCore> startKnob, std::shared_ptr<TrimKnobCore> endKnob);
};
