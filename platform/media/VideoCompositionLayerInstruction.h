#pragma once

// How one track appears during an instruction: its transform (from source
// pixels to render-size pixels) and opacity, each set at times; the value set
// at the latest time not after t holds at t. Plain value, copied into compositions.

#include "platform/graphics/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tov {

struct VideoCompositionLayerInstruction {
    int32_t trackID { 0 };

    void setTransformAtTime(const AffineTransform& transform, MediaTime time);
    void setOpacityAtTime(float opacity, MediaTime time);
    // Identity / 1 before the first setting.
    AffineTransform transformAtTime(MediaTime time) const;
    float opacityAtTime(MediaTime time) const;

    std::vector<std::pair<MediaTime, AffineTransform>> transforms;
    std::vector<std::pair<MediaTime, float>> opacities;
};

} // namespace tov
