#pragma once

// The scrolling, pinch-zoomable body of a timeline view, shared by both families: it
// holds the scroller (strip, ruler, trim range), the fixed play-head line and the
// holder the strip moves into while it animates; it maps times to strip positions,
// keeps the zoom widths and snaps them to zoom levels, turns two fingers into a
// zoom and scrolling into play-head moves and reports. It is its scroller's
// delegate. Main thread only; the timeline view that owns it is held weakly.

#include "timeline/TimelineFamily.h"
#include "timeline/TimelineTrimRange.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

class CenterLineCore;
class FrameImagesCore;
class TimelineMeasureCore;
class TimelineScrollerCore;
class TrimRangeCore;
class VideoTimelineCore;

class TimelineContainerCore : public tov::View, public tov::ScrollViewDelegate {
public:
    struct ContentSpan {
        double x { 0 };
        double width { 0 };
    };

    std::weak_ptr<VideoTimelineCore> mainView;
    const std::shared_ptr<TimelineScrollerCore>& scroller() const { return m_scroller; }
    const std::shared_ptr<CenterLineCore>& centerLine() const { return m_centerLine; }
    const std::shared_ptr<tov::ScrollView>& viewForAnimate() const { return m_viewForAnimate; }
    // Seconds of video per strip height at the maximum zoom.
    static constexpr double durationPerHeight = 0.35;
    bool animating { false };
    bool manualScrolledAfterEnd { false };
    // Fingers down on the scroller or the ruler, in arrival order, each once.
    tov::TouchSet allTouches;
    bool pinching { false };
    double pinchCenterInContent { 0 };
    double pinchStartDistance { 0 };
    ContentSpan pinchStartContent;

    FrameImagesCore& strip() const;
    TimelineMeasureCore& measure() const;
    TrimRangeCore& trimView() const;

    void layoutContainer();
    // The timeline view's size at the last layoutContainer.
    tov::Size laidOutForSize() const { return m_laidOutForSize; }
    // The zoom level (maxWidth × 2^(1-k)) nearest to width; both must be positive.
    static double snappedWidth(double width, double maxWidth);
    // The strip width while two fingers zoom: clamped to the limits, and between them
    // bent towards the nearest zoom level.
    static double detentWidth(double fingerWidth, double minWidth, double maxWidth);
    void reloadForAsset();
    void movePlayhead(double time, bool force);
    void seekPlayer(double time);
    void setTrimEnabled(bool enabled);
    void setTrimmerVisible(bool visible);
    void setTrim(std::optional<double> start, std::optional<double> end);
    void setKnobsInteractive(bool interactive);
    void updateManualScrolledAfterEnd();
    TimelineTrimRange currentTrim() const;
    void swapKnobs();
    void startAnimations();
    void stopAnimations();
    // Both knobs and the play-head in one 0.2 s move.
    void animateTrimMove(double start, double end, double time);
    bool isUserInteracting() const;

    void scrollViewDidScroll(tov::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(tov::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(tov::ScrollView& scrollView) override;

    static tov::Point midpoint(tov::Point a, tov::Point b);
    static double distance(tov::Point a, tov::Point b);
    void pinchBegan();
    void pinchMoved();
    void pinchEnded();
    static double scaledOffset(double oldWidth, double offset, double newWidth);

    // The touch lists of the scroller and the ruler: each keeps its own list and
    // feeds this container's, from which two fingers make a pinch.
    void touchesBeganIn(tov::TouchSet& ownList, const tov::TouchSet& touches);
    void touchesMovedIn();
    void touchesEndedIn(tov::TouchSet& ownList, const tov::TouchSet& touches);
    void touchesCancelledIn(tov::TouchSet& ownList, const tov::TouchSet& touches);

protected:
    TimelineContainerCore(const TimelineFamily& family, std::shared_ptr<TimelineScrollerCore> scroller,
        std::shared_ptr<CenterLineCore> centerLine);
    void setUp();
    // The split family records the offset and tells whether the play-head stands on
    // a marker after its own moves, at the end of a drag, deceleration or pinch.
    virtual void playheadSettled() { }

private:
    bool hasAsset() const;
    double minWidthFor(double maxWidth) const;
    void loadAssetGeometry();

    const TimelineFamily& m_family;
    const std::shared_ptr<TimelineScrollerCore> m_scroller;
    const std::shared_ptr<CenterLineCore> m_centerLine;
    const std::shared_ptr<tov::ScrollView> m_viewForAnimate;
    // reloadForAsset met a container without width; the first layout with one does it.
    bool m_reloadPending { false };
    tov::Size m_laidOutForSize;
    // Between the end of a pinch and the end of its 0.1 s settling animation.
    bool m_settling { false };
};
