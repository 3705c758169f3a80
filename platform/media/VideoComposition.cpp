#include "platform/media/VideoComposition.h"

#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/PictureLimits.h"

#include <cmath>

namespace tov {

VideoComposition VideoComposition::videoCompositionWithPropertiesOfAsset(const std::shared_ptr<Asset>& asset)
{
    VideoComposition composition;
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    if (tracks.empty())
        return composition;
    const AssetTrack& track = *tracks.front();
    Rect upright = track.preferredTransform.apply(Rect { { 0, 0 }, track.naturalSize });
    composition.renderSize = { std::round(upright.size.width), std::round(upright.size.height) };
    float rate = track.nominalFrameRate > 0 ? track.nominalFrameRate : 30.f;
    // Whole-rate tracks get an exact duration; 29.97 and friends get 1001 ticks.
    double whole = std::round(rate);
    composition.frameDuration = std::fabs(rate - whole) < 1e-3 ? MediaTime::make(1, int32_t(whole)) : MediaTime::make(1001, int32_t(std::lround(rate * 1001)));
    VideoCompositionInstruction instruction;
    instruction.timeRange = TimeRange::make(MediaTime::zero(), asset->duration());
    VideoCompositionLayerInstruction layer;
    layer.trackID = track.trackID;
    layer.setTransformAtTime(track.preferredTransform, MediaTime::zero());
    instruction.layerInstructions.push_back(layer);
    composition.instructions.push_back(instruction);
    return composition;
}

ErrorOr<void> VideoComposition::validate() const
{
    if (!frameDuration.isNumeric() || frameDuration <= MediaTime::zero())
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition needs a positive frame duration");
    if (!(renderSize.width >= 1 && renderSize.height >= 1))
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition needs a render size");
    // Checked before the compositor allocates its canvas.
    double side = double(ff::kMaxRenderSide);
    if (renderSize.width > side || renderSize.height > side || std::round(renderSize.width) * std::round(renderSize.height) > double(ff::kMaxRenderPixels))
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition's render size is larger than any picture the encoders take");
    if (instructions.empty())
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition has no instructions");
    return {};
}

const VideoCompositionInstruction* VideoComposition::instructionAtTime(MediaTime time) const
{
    for (const auto& instruction : instructions) {
        if (instruction.timeRange.containsTime(time))
            return &instruction;
    }
    return nullptr;
}

} // namespace tov
