#pragma once

// One trim knob: an invisible 30-point touch target in the timeline container that
// marks the trim start or end, shared by both families. It follows one finger (and
// any scrolling of the strip), passes the other knob and swaps roles with it, keeps
// the range at least the minimum long when let go, starts the edge auto-scroll near
// a screen edge, and hands a second finger on the timeline to the container's pinch.
// Main thread only; the container and the trim range view are held weakly.

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <memory>

class TimelineContainerCore;
class TrimRangeCore;
class VideoTimelineCore;

class TrimKnobCore : public tov::View {
public:
    std::weak_ptr<TimelineContainerCore> timelineView;
    // The knob's time as placed by the last layout, in container x.
    double knobPositionOnScreen { 0 };
    std::weak_ptr<TrimRangeCore> trimView;
    // Seconds.
    double knobTimePoint { 0 };

    void attachKnob(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TrimRangeCore>& trimView);

    // The fingers down on this knob, each once.
    tov::TouchSet allTouches;
    bool dragging { false };
    // Container coordinates.
    tov::Point dragStartPoint;
    double startKnobTimePoint { 0 };
    double dragStartOffset { 0 };
    // The time under the placed position less the knob's time, at drag start: not
    // zero for a knob pinned at an edge or pushed aside by placement.
    double startTimeOutOfScreen { 0 };
    double startCurrentTime { 0 };
    bool evaluateTap { false };
    bool ignoreEdgeScroll { false };

    void beginDrag();
    void dragMoved();
    void dragEnded();
    void cancelDrag();
    void knobTapped();
    // Points into an edge zone at container x: positive at the right, negative at the left.
    double edgeStrength(double x) const;

    // The touches never go on to the container.
    void touchesBegan(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesMoved(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesEnded(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesCancelled(const tov::TouchSet& touches, const tov::Event& event) override;

protected:
    TrimKnobCore();

private:
    double fingerX() const;
    std::shared_ptr<VideoTimelineCore> timeline() const;
    void reportTrimChanged() const;
};
