#pragma once

// One stretch of a video composition: its time range and the layers shown
// during it, the first layer on top. Plain value.

#include "platform/media/TimeRange.h"
#include "platform/media/VideoCompositionLayerInstruction.h"

#include <vector>

namespace tov {

struct VideoCompositionInstruction {
    TimeRange timeRange;
    std::vector<VideoCompositionLayerInstruction> layerInstructions;
    // Areas no layer covers are black; a background colour is not offered yet.
};

} // namespace tov
