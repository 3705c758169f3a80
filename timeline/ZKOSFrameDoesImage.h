/*
 * Gives FrameImageCore a distinct final type and class name; the private constructor keeps outside
 * code going through create().
 */
#pragma once

// A thumbnail of the split timeline's strip.

#include "timeline/FrameImageCore.h"

#include <memory>

class ZKOSFrameDoesImage final : public FrameImageCore {
public:
    static std::shared_ptr<ZKOSFrameDoesImage> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSFrameDoesImage"; }

private:
    friend class tov::View;
    ZKOSFrameDoesImage();
};
