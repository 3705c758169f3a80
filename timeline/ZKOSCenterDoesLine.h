#pragma once

// The split timeline's play-head: a bare line that shows no time.

#include "timeline/CenterLineCore.h"

#include <memory>

class ZKOSCenterDoesLine final : public CenterLineCore {
public:
    static std::shared_ptr<ZKOSCenterDoesLine> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSCenterDoesLine"; }

private:
    friend class tov::View;
    ZKOSCenterDoesLine();
};
