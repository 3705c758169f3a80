#pragma once

// The trim range over a timeline and its two knobs, shared by both families: knob
// times, the conversions between times, strip positions and screen positions, knob
// placement for the current zoom and scroll (pinned at the screen edges, never
// closer than the width of the minimum range), the orange frame drawn between the
// knobs, the short animated moves of the play-head and the knobs, and the edge
// auto-scroll a knob drag runs while the finger rests near a screen edge. It takes no
// touches itself, so touches on a handle reach the knob below. Main thread only; the
// timeline view, container and scroller are held weakly, the knobs strongly.

#include "timeline/TrimFrameGeometry.h"

#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace tov {
class Timer;
}

class TimelineContainerCore;
class TimelineScrollerCore;
class TrimKnobCore;
class VideoTimelineCore;

class TrimRangeCore : public tov::View {
public:
    struct TimeBounds {
        double lower { 0 };
        double upper { 0 };
    };
    struct BoundsVisible {
        bool lower { false };
        bool upper { false };
    };
    struct ClampedTime {
        double time { 0 };
        bool clamped { false };
    };
    struct KnobPositions {
        double start { 0 };
        double end { 0 };
    };

    std::weak_ptr<VideoTimelineCore> mainView;
    std::weak_ptr<TimelineContainerCore> timelineView;
    std::weak_ptr<TimelineScrollerCore> parentScroller;
    std::shared_ptr<TrimKnobCore> startKnob;
    std::shared_ptr<TrimKnobCore> endKnob;
    double movieDuration { 0 };
    static constexpr bool canPassThroughEachKnobs = true;
    static constexpr double knobWidth = 20;
    static constexpr double knobWidthExtend = 5;
    static constexpr double minimumTrimDuration = 0.1;

    void attachToTimeline(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TimelineScrollerCore>& scroller);
    void resetForDuration(double seconds);
    // Does nothing while hidden.
    void layoutKnobs();

    // The 0.01 s redraw timer that lets the frame follow animated knobs.
    std::shared_ptr<tov::Timer> animationTimer;
    bool animating { false };
    void startAnimating();
    void stopAnimating();
    void animationTick(tov::Timer& timer);

    std::shared_ptr<TrimKnobCore> otherKnob(const TrimKnobCore& knob) const;
    double knobScreenPosition(const TrimKnobCore& knob) const;
    // The strip width of the minimum range; for a video shorter than that range, the
    // width of the whole video.
    double minimumTrimWidth() const;
    double timeToStripPosition(double time) const;
    double stripPositionToTime(double x) const;
    double screenToStripPosition(double x) const;
    double stripToScreenPosition(double x) const;
    KnobPositions knobScreenPositions() const;
    double stripScrollOffset() const;
    double stripWidth() const;
    double timeAtKnobPosition(const TrimKnobCore& knob) const;
    // A video shorter than the minimum range gives both knobs the whole video, so a
    // bound never leaves [0, duration].
    TimeBounds knobTimeBounds(const TrimKnobCore& knob) const;
    BoundsVisible boundsOnScreen(const TrimKnobCore& knob, double margin) const;
    bool isBoundReached(const TrimKnobCore& knob, double strength) const;
    ClampedTime clampedKnobTime(const TrimKnobCore& knob, double x, double base) const;
    void setKnobTime(TrimKnobCore& knob, double time);
    void finishKnobMove(double time);
    void animateTo(double time);
    // A 0.2 s move of the play-head to time (and of the knobs, unless playHeadOnly);
    // the completion reports videoTimelineMoved. Without a player nothing happens.
    void animateMove(std::optional<double> start, std::optional<double> end, bool playHeadOnly, double time);

    // Edge auto-scroll, run by a knob drag.
    std::shared_ptr<tov::Timer> edgeScrollTimer;
    bool edgeScrolled { false };
    std::shared_ptr<TrimKnobCore> edgeScrollingKnob;
    // Points; negative towards the left edge.
    double edgeScrollStrength { 0 };
    double edgeScrollingKnobPosition { 0 };
    // Main loop clock seconds.
    double edgeScrollLastChangedTime { 0 };
    double edgeScrollLastChangedPosition { 0 };
    void edgeScroll(const std::shared_ptr<TrimKnobCore>& knob, double strength, double knobPosition);
    void startEdgeScrollTimer();
    void edgeScrollTimerFired(tov::Timer& timer);
    void stopEdgeScroll();
    bool isEdgeScrolling() const;
    double edgeScrollOffset(double distance) const;
    double edgeScrollDistance() const;

    // What drawRect fills now.
    TrimFrameGeometry frameGeometry() const;
    void drawRect(tov::GraphicsContext& context, const tov::Rect& rect) override;

protected:
    TrimRangeCore(std::shared_ptr<TrimKnobCore> startKnob, std::shared_ptr<TrimKnobCore> endKnob);

private:
    double containerWidth() const;
};
