#pragma once

// A trim knob of the split timeline.

#include "timeline/TrimKnobCore.h"

#include <memory>

class TrimKnob final : public TrimKnobCore {
public:
    static std::shared_ptr<TrimKnob> create(const tov::Rect& frame = {});
    std::string className() const override { return "TrimKnob"; }

private:
    friend class tov::View;
    TrimKnob();
};
