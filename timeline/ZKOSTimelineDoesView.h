#pragma once

// The split timeline's container: 100 points high at the top of its timeline view.
// It records the scroll offset after its own play-head moves and at the end of every
// drag, deceleration and pinch, and then tells buttonTitleReceiver whether the
// play-head stands on a split marker; it forwards marker requests to its scroller.
// Main thread only.

#include "timeline/TimelineContainerCore.h"
#include "timeline/ZKOSButtonTitleStatusDoesReceiver.h"
#include "timeline/ZKOSVideoTimelineDoesTrim.h"

#include <memory>

class ZKOSTimelineDoesScroller;

class ZKOSTimelineDoesView final : public TimelineContainerCore {
public:
    static std::shared_ptr<ZKOSTimelineDoesView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSTimelineDoesView"; }

    tov::Point scrollViewContentOffset;
    std::weak_ptr<ZKOSButtonTitleStatusDoesReceiver> buttonTitleReceiver;

    ZKOSTimelineDoesScroller& splitScroller() const;
    ZKOSVideoTimelineDoesTrim currentTrim() const { return { TimelineContainerCore::currentTrim() }; }
    // The first marker (in marker order) within 3 points of x taken as a whole
    // number, or none.
    void reportMarkerHit(double x);
    long addMarkerAtPlayhead();
    void removeMarker(long tag);

private:
    friend class tov::View;
    ZKOSTimelineDoesView();
    void playheadSettled() override;
};
