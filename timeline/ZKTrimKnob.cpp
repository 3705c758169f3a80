/*
 * Builds a TrimKnobCore through make, with no settings of its own.
 */
#include "timeline/ZKTrimKnob.h"

std::shared_ptr<ZKTrimKnob> ZKTrimKnob::create(const tov::Rect& frame)
{
    return make<ZKTrimKnob>(frame);
}

ZKTrimKnob::ZKTrimKnob()
    : TrimKnobCore()
{
}
