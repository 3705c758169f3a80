/*
 * Assembles the trim family's strip, ruler and trim range into one scroller; create() runs setUp
 * once the object is fully built and owned.
 */
#include "timeline/ZKTimelineTrrmmScroller.h"

#include "timeline/ZKFrameImagesTrrmmView.h"
#include "timeline/ZKTimelineTrrmmMeasure.h"
#include "timeline/ZKTrimTrrmmView.h"

std::shared_ptr<ZKTimelineTrrmmScroller> ZKTimelineTrrmmScroller::create(const tov::Rect& frame)
{
    auto scroller = make<ZKTimelineTrrmmScroller>(frame);
    scroller->setUp();
    return scroller;
}

ZKTimelineTrrmmScroller::ZKTimelineTrrmmScroller()
    : TimelineScrollerCore(ZKFrameImagesTrrmmView::create(), ZKTimelineTrrmmMeasure::create(), ZKTrimTrrmmView::create())
{
}
