#pragma once

// The trim timeline's trim range with its two ZKTrimKnob knobs.

#include "timeline/TrimRangeCore.h"

#include <memory>

class ZKTrimTrrmmView final : public TrimRangeCore {
public:
    static std::shared_ptr<ZKTrimTrrmmView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKTrimTrrmmView"; }

private:
    friend class tov::View;
    ZKTrimTrrmmView();
};
