/*
 * Gives FrameImageCore a distinct final type and class name; the private constructor keeps outside
 * code going through create().
 */
#pragma once

// A thumbnail of the trim timeline's strip.

#include "timeline/FrameImageCore.h"

#include <memory>

class ZKFrameTrrmmImage final : public FrameImageCore {
public:
    static std::shared_ptr<ZKFrameTrrmmImage> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKFrameTrrmmImage"; }

private:
    friend class tov::View;
    ZKFrameTrrmmImage();
};
