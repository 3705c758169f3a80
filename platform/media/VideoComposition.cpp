/*
 * Derives a default video composition from an asset, checks compositions before rendering and
 * finds the instruction for a time. An asset that is a composition with several video tracks gets
 * one instruction per stretch between segment boundaries; other assets with video get a single
 * instruction for their first video track. Both ways take the render size from the first track's
 * transformed bounds and the frame duration from a nominal rate.
 */
#include "platform/media/VideoComposition.h"

#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/PictureLimits.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

MediaTime frameDurationForRate(float rate)
{
    // Written as a negated comparison so that NaN, like zero and negative rates, falls back to 30.
    if (!(rate > 0))
        rate = 30.f;
    // Whole-rate tracks get an exact duration; 29.97 and friends get 1001 ticks.
    double whole = std::round(rate);
    // A rate of 25 gives 1/25 s; 29.97 × 1001 rounds to 30000, which gives 1001/30000 s.
    return std::fabs(rate - whole) < 1e-3 ? MediaTime::make(1, int32_t(whole)) : MediaTime::make(1001, int32_t(std::lround(rate * 1001)));
}

// A composition's own: instructions cut wherever a video track's segments change,
// each showing the tracks that have media there, in track order.
VideoComposition compositionWithPropertiesOfComposition(const std::vector<std::shared_ptr<AssetTrack>>& tracks)
{
    VideoComposition composition;
    const AssetTrack& first = *tracks.front();
    Rect upright = first.preferredTransform.apply(Rect { { 0, 0 }, first.naturalSize });
    composition.renderSize = { std::round(upright.size.width), std::round(upright.size.height) };
    // Stays 0 when no segment has a source track, and frameDurationForRate then uses 30. Otherwise
    // the fastest source sets the rate, so slower sources repeat frames rather than faster ones
    // losing them.
    float fastest = 0;
    std::vector<MediaTime> cuts;
    for (const auto& track : tracks) {
        for (const auto& segment : track->segments) {
            cuts.push_back(segment.targetRange.start);
            cuts.push_back(segment.targetRange.end());
            if (segment.sourceTrack)
                fastest = std::max(fastest, segment.sourceTrack->nominalFrameRate);
        }
    }
    composition.frameDuration = frameDurationForRate(fastest);
    std::sort(cuts.begin(), cuts.end());
    // std::unique drops only neighbouring duplicates, hence the sort first. A repeated cut would
    // otherwise make an instruction of zero length.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // Each pair of neighbouring cuts makes one instruction: cuts 0, 4 and 10 give [0, 4) and [4,
    // 10). Writing i + 1 < size also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        VideoCompositionInstruction instruction;
        instruction.timeRange = TimeRange::fromTimeToTime(cuts[i], cuts[i + 1]);
        for (const auto& track : tracks) {
            // Testing the start alone is enough: every segment boundary is a cut, so no track can
            // gain or lose media inside this stretch.
            bool hasMedia = std::any_of(track->segments.begin(), track->segments.end(), [&](const CompositionTrackSegment& segment) {
                return !segment.isEmpty() && segment.targetRange.containsTime(cuts[i]);
            });
            if (!hasMedia)
                continue;
            VideoCompositionLayerInstruction layer;
            layer.trackID = track->trackID;
            layer.setTransformAtTime(track->preferredTransform, MediaTime::zero());
            instruction.layerInstructions.push_back(std::move(layer));
        }
        // Added even when no track has media here, so a gap is still covered by an instruction,
        // one without layers.
        composition.instructions.push_back(std::move(instruction));
    }
    return composition;
}

} // namespace

VideoComposition VideoComposition::videoCompositionWithPropertiesOfAsset(const std::shared_ptr<Asset>& asset)
{
    VideoComposition composition;
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    // The result has no instructions, so validate() refuses it.
    if (tracks.empty())
        return composition;
    if (asset->isComposition() && tracks.size() > 1)
        return compositionWithPropertiesOfComposition(tracks);
    const AssetTrack& track = *tracks.front();
    Rect upright = track.preferredTransform.apply(Rect { { 0, 0 }, track.naturalSize });
    composition.renderSize = { std::round(upright.size.width), std::round(upright.size.height) };
    composition.frameDuration = frameDurationForRate(track.nominalFrameRate);
    VideoCompositionInstruction instruction;
    instruction.timeRange = TimeRange::make(MediaTime::zero(), asset->duration());
    VideoCompositionLayerInstruction layer;
    layer.trackID = track.trackID;
    // Set at time zero, the transform holds for the whole instruction, since a setting lasts until
    // the next one.
    layer.setTransformAtTime(track.preferredTransform, MediaTime::zero());
    instruction.layerInstructions.push_back(layer);
    composition.instructions.push_back(instruction);
    return composition;
}

ErrorOr<void> VideoComposition::validate() const
{
    if (!frameDuration.isNumeric() || frameDuration <= MediaTime::zero())
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition needs a positive frame duration");
    // The negated form also refuses NaN, which would slip through the size comparisons below.
    if (!(renderSize.width >= 1 && renderSize.height >= 1))
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition needs a render size");
    // Checked before the compositor allocates its canvas.
    double side = double(ff::kMaxRenderSide);
    // The area is multiplied as doubles, so large sides cannot overflow an integer. Both the sides
    // and the area are limited, since two allowed sides may still make too many pixels.
    if (renderSize.width > side || renderSize.height > side || std::round(renderSize.width) * std::round(renderSize.height) > double(ff::kMaxRenderPixels))
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition's render size is larger than any picture the encoders take");
    if (instructions.empty())
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition has no instructions");
    return {};
}

// Scans in list order, so the first match wins where ranges overlap. A range excludes its end:
// with [0, 4) and [4, 10), time 4 finds the second. The pointer refers into instructions and is
// valid only until that vector changes.
const VideoCompositionInstruction* VideoComposition::instructionAtTime(MediaTime time) const
{
    for (const auto& instruction : instructions) {
        if (instruction.timeRange.containsTime(time))
            return &instruction;
    }
    return nullptr;
}

} // namespace tov
