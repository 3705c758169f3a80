#pragma once

// How a reader's video composition output renders frames: a render size, a
// frame duration (frames come at a constant rate of 1 / frameDuration, each
// showing the latest source frame at its time, as FFmpeg's fps filter drops
// and repeats) and instructions over time ranges. A plain value; outputs keep
// their own copy.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaTime.h"
#include "platform/media/VideoCompositionInstruction.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

struct VideoComposition {
    MediaTime frameDuration;
    Size renderSize;
    std::vector<VideoCompositionInstruction> instructions;

    // One instruction over the whole asset showing its first video track upright
    // (its preferred transform), at the upright size and the track's frame rate.
    static VideoComposition videoCompositionWithPropertiesOfAsset(const std::shared_ptr<Asset>& asset);

    // Positive frame duration and render size, and at least one instruction.
    ErrorOr<void> validate() const;
    // The instruction whose range holds time; null between instructions.
    const VideoCompositionInstruction* instructionAtTime(MediaTime time) const;
};

} // namespace tov
