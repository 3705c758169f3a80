#pragma once

// The split timeline's scroller; it also forwards the split-marker requests to its strip.

#include "timeline/TimelineScrollerCore.h"

class ZKOSFrameImagesDoesView;

#include <memory>

class ZKOSTimelineDoesScroller final : public TimelineScrollerCore {
public:
    static std::shared_ptr<ZKOSTimelineDoesScroller> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSTimelineDoesScroller"; }

    // The split strip (the screen reads its markers through it).
    ZKOSFrameImagesDoesView& splitStrip() const;
    long addMarker(tov::Point point);
    void removeMarker(long tag);

private:
    friend class tov::View;
    ZKOSTimelineDoesScroller();
};
