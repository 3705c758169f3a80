#pragma once

// The trim timeline's time ruler (labels at 0.7 of its height).

#include "timeline/TimelineMeasureCore.h"

#include <memory>

class ZKTimelineTrrmmMeasure final : public TimelineMeasureCore {
public:
    static std::shared_ptr<ZKTimelineTrrmmMeasure> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKTimelineTrrmmMeasure"; }

private:
    friend class tov::View;
    ZKTimelineTrrmmMeasure();
};
