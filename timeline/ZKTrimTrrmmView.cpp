/*
 * Gives TrimRangeCore two separate ZKTrimKnob objects, one for each end of the trim range.
 */
#include "timeline/ZKTrimTrrmmView.h"

#include "timeline/ZKTrimKnob.h"

std::shared_ptr<ZKTrimTrrmmView> ZKTrimTrrmmView::create(const tov::Rect& frame)
{
    return make<ZKTrimTrrmmView>(frame);
}

ZKTrimTrrmmView::ZKTrimTrrmmView()
    : TrimRangeCore(ZKTrimKnob::create(), ZKTrimKnob::create())
{
}
