#pragma once

// The split timeline's time ruler (smaller labels, 3 points lower).

#include "timeline/TimelineMeasureCore.h"

#include <memory>

class ZKOSTimelineDoesMeasure final : public TimelineMeasureCore {
public:
    static std::shared_ptr<ZKOSTimelineDoesMeasure> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSTimelineDoesMeasure"; }

private:
    friend class tov::View;
    ZKOSTimelineDoesMeasure();
};
