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

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

// Draws over every frame a video composition renders (layers over the video, in
// the media kit): the frame comes as premultiplied BGRA (cairo ARGB32) and is
// replaced in place by what should be shown at its time. Called on the reading
// stage's thread, possibly on several at once; the tool must not touch main-thread
// state. Keeps the media layer free of any drawing toolkit.
class VideoCompositionAnimationTool {
public:
    virtual ~VideoCompositionAnimationTool() = default;
    virtual void drawFrame(uint8_t* pixels, int width, int height, int stride, MediaTime time) const = 0;
};

struct VideoComposition {
    MediaTime frameDuration;
    Size renderSize;
    std::vector<VideoCompositionInstruction> instructions;
    // Applied to each rendered frame (none: the frames as composed). Shared, immutable.
    std::shared_ptr<const VideoCompositionAnimationTool> animationTool;

    // One instruction over the whole asset showing its first video track upright
    // (its preferred transform), at the upright size and the track's frame rate.
    static VideoComposition videoCompositionWithPropertiesOfAsset(const std::shared_ptr<Asset>& asset);

    // Positive frame duration and render size, and at least one instruction.
    ErrorOr<void> validate() const;
    // The instruction whose range holds time; null between instructions.
    const VideoCompositionInstruction* instructionAtTime(MediaTime time) const;
};

} // namespace tov
