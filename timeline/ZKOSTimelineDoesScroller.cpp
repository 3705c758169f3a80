/*
 * Assembles the split strip, ruler and trim range into one scroller and passes marker calls on to
 * the strip.
 */
#include "timeline/ZKOSTimelineDoesScroller.h"

#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesMeasure.h"
#include "timeline/ZKOSTrimDoesView.h"

std::shared_ptr<ZKOSTimelineDoesScroller> ZKOSTimelineDoesScroller::create(const tov::Rect& frame)
{
    auto scroller = make<ZKOSTimelineDoesScroller>(frame);
    scroller->setUp();
    return scroller;
}

ZKOSTimelineDoesScroller::ZKOSTimelineDoesScroller()
    : TimelineScrollerCore(ZKOSFrameImagesDoesView::create(), ZKOSTimelineDoesMeasure::create(), ZKOSTrimDoesView::create())
{
}

ZKOSFrameImagesDoesView& ZKOSTimelineDoesScroller::splitStrip() const
{
    // The unchecked cast relies on the constructor handing the core a ZKOSFrameImagesDoesView; a
    // different strip type there would break it.
    return static_cast<ZKOSFrameImagesDoesView&>(*frameImagesView());
}

long ZKOSTimelineDoesScroller::addMarker(tov::Point point)
{
    return splitStrip().addMarker(point);
}

void ZKOSTimelineDoesScroller::removeMarker(long tag)
{
    splitStrip().removeMarker(tag);
}
