/*
 * Gives TrimRangeCore two separate TrimKnob objects, one for each end of the split range.
 */
#include "timeline/ZKOSTrimDoesView.h"

#include "timeline/TrimKnob.h"

std::shared_ptr<ZKOSTrimDoesView> ZKOSTrimDoesView::create(const tov::Rect& frame)
{
    return make<ZKOSTrimDoesView>(frame);
}

ZKOSTrimDoesView::ZKOSTrimDoesView()
    : TrimRangeCore(TrimKnob::create(), TrimKnob::create())
{
}
