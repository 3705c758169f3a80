/*
 * Turns the first video of a timeline into a composition that plays at the clip's speed.
 * buildCompressVideoComposition drives the work: it reads the speed, has the clip laid out at its
 * original pace, then makes the single instruction and rescales the tracks. The steps share
 * composition, renderSize, totoalDuration and m_speed, so the two helper methods depend on being
 * called in that order.
 */
#include "editing/engine/ZKGearSpeedEsecCompositionBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/engine/ZKGearSpeedEsecComposition.h"
#include "editing/engine/ZKGearSpeedVideoEsecItem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

#include <cmath>

using namespace tov;

std::shared_ptr<ZKGearSpeedEsecCompositionBuilder> ZKGearSpeedEsecCompositionBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKGearSpeedEsecCompositionBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

MediaTime ZKGearSpeedEsecCompositionBuilder::scaledDuration(MediaTime duration, float speed)
{
    // The fraction is dropped, not rounded: a value of 1000 at speed 1.5 gives 666, and at speed
    // 0.5 it gives 2000.
    return MediaTime::make(int64_t(std::trunc(float(duration.value) / speed)), duration.timescale);
}

std::shared_ptr<ZKCompositionEsec> ZKGearSpeedEsecCompositionBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKGearSpeedEsecCompositionBuilder::buildCompressVideoComposition");
    composition = MutableComposition::create();
    if (!timeline || timeline->videos.empty() || !timeline->videos.front())
        return nullptr;
    const auto& item = timeline->videos.front();
    auto gear = std::dynamic_pointer_cast<ZKGearSpeedVideoEsecItem>(item);
    // Kept in a member because the instruction's length is computed from it too; tracks and
    // instruction must use the same speed. The finiteness test below also catches NaN, which a
    // comparison with 0 would let through.
    m_speed = gear ? gear->speedScale : 1.0f;
    // Dividing by such a speed gives no usable duration: no composition, so the
    // exporter refuses it (1234) instead of writing something broken.
    if (!std::isfinite(m_speed) || m_speed <= 0) {
        logLine("Composition: a speed of " + std::to_string(m_speed) + " cannot be played");
        return nullptr;
    }
    renderSize = item->naturalSize();
    // Must precede the next call, which reads totoalDuration after this step has passed it to the
    // insert helper.
    auto layers = layerInstructionsForBuildCompositionWithVideoItem(item);
    auto video = buildVideoCompositionWithLayerInstructions(layers);
    if (!layers.empty()) {
        for (MediaType type : { MediaType::Video, MediaType::Audio }) {
            for (const auto& track : composition->tracksWithMediaType(type)) {
                TimeRange range = track->timeRange();
                if (range.duration <= MediaTime::zero())
                    continue;
                // Each track shrinks or grows from its own length: at speed 2, 10 s of video
                // becomes 5 s and 9 s of sound 4.5 s. A failure is logged and the remaining tracks
                // are still handled.
                if (auto scaled = track->scaleTimeRangeToDuration(range, scaledDuration(range.duration, m_speed)); scaled.isError())
                    logLine("Composition: a track was not rescaled: " + scaled.error().toString());
            }
        }
    }
    return ZKGearSpeedEsecComposition::initWithCompressVideoCompositionVideoComposition(composition, std::move(video));
}

std::vector<VideoCompositionLayerInstruction> ZKGearSpeedEsecCompositionBuilder::layerInstructionsForBuildCompositionWithVideoItem(
    const std::shared_ptr<ZKVideoEsecItem>& item)
{
    return zkUprightLayerInstructions(*composition, *item, totoalDuration);
}

std::optional<VideoComposition> ZKGearSpeedEsecCompositionBuilder::buildVideoCompositionWithLayerInstructions(
    const std::vector<VideoCompositionLayerInstruction>& layers) const
{
    return zkSingleInstructionComposition(layers, scaledDuration(totoalDuration, m_speed), renderSize);
}
