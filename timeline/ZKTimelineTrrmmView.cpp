/*
 * Joins the trim family's scroller and play-head in one container; create() runs setUp only after
 * construction has finished.
 */
#include "timeline/ZKTimelineTrrmmView.h"

#include "timeline/ZKCenterTrrmmLine.h"
#include "timeline/ZKTimelineTrrmmScroller.h"

std::shared_ptr<ZKTimelineTrrmmView> ZKTimelineTrrmmView::create(const tov::Rect& frame)
{
    auto container = make<ZKTimelineTrrmmView>(frame);
    container->setUp();
    return container;
}

ZKTimelineTrrmmView::ZKTimelineTrrmmView()
    : TimelineContainerCore(kTrimTimelineFamily, ZKTimelineTrrmmScroller::create(), ZKCenterTrrmmLine::create())
{
}
