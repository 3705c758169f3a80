#pragma once

// The trim timeline's play-head: a line with its time in a pill at the top.

#include "timeline/CenterLineCore.h"

#include <memory>

class ZKCenterTrrmmLine final : public CenterLineCore {
public:
    static std::shared_ptr<ZKCenterTrrmmLine> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKCenterTrrmmLine"; }

private:
    friend class tov::View;
    ZKCenterTrrmmLine();
};
