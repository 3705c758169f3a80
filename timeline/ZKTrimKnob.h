#pragma once

// A trim knob of the trim timeline.

#include "timeline/TrimKnobCore.h"

#include <memory>

class ZKTrimKnob final : public TrimKnobCore {
public:
    static std::shared_ptr<ZKTrimKnob> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKTrimKnob"; }

private:
    friend class tov::View;
    ZKTrimKnob();
};
