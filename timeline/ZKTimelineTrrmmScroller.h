#pragma once

// The trim timeline's scroller: its strip, ruler and trim range are the trim family's.

#include "timeline/TimelineScrollerCore.h"

#include <memory>

class ZKTimelineTrrmmScroller final : public TimelineScrollerCore {
public:
    static std::shared_ptr<ZKTimelineTrrmmScroller> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKTimelineTrrmmScroller"; }

private:
    friend class tov::View;
    ZKTimelineTrrmmScroller();
};
