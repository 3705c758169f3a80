/*
 * Makes shared-owned knobs that take their dragging behaviour from TrimKnobCore.
 */
#include "timeline/TrimKnob.h"

std::shared_ptr<TrimKnob> TrimKnob::create(const tov::Rect& frame)
{
    return make<TrimKnob>(frame);
}

TrimKnob::TrimKnob()
    : TrimKnobCore()
{
}
