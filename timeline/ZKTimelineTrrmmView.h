#pragma once

// The trim timeline's container: under a 36-point label band, with the trim family's
// scroller and play-head.

#include "timeline/TimelineContainerCore.h"
#include "timeline/ZKVideoTimelineTrrmmTrim.h"

#include <memory>

class ZKTimelineTrrmmView final : public TimelineContainerCore {
public:
    static std::shared_ptr<ZKTimelineTrrmmView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKTimelineTrrmmView"; }

    ZKVideoTimelineTrrmmTrim currentTrim() const { return { TimelineContainerCore::currentTrim() }; }

private:
    friend class tov::View;
    ZKTimelineTrrmmView();
};
