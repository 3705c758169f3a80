#pragma once

// The split timeline's trim range with its two TrimKnob knobs (kept hidden and disabled by the split screen).

#include "timeline/TrimRangeCore.h"

#include <memory>

class ZKOSTrimDoesView final : public TrimRangeCore {
public:
    static std::shared_ptr<ZKOSTrimDoesView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSTrimDoesView"; }

private:
    friend class tov::View;
    ZKOSTrimDoesView();
};
