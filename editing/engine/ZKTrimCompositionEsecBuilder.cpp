/*
 * Places the first video of a timeline into a new composition and pairs it with an upright layer
 * instruction and the range to export. The stretch is checked before any track is inserted.
 * Insertion then fills the composition and resultTimeRange, which the video composition and the
 * result read afterwards, so these steps cannot be swapped.
 */
#include "editing/engine/ZKTrimCompositionEsecBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/engine/ZKEditSourceEsecCheck.h"
#include "editing/engine/ZKOrientationEsecTool.h"
#include "editing/engine/ZKTrimCompositionEsec.h"
#include "platform/foundation/MainThread.h"

using namespace tov;

std::shared_ptr<ZKTrimCompositionEsecBuilder> ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKTrimCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKTrimCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKTrimCompositionEsecBuilder::buildCompressVideoComposition");
    composition = MutableComposition::create();
    // Cleared for each build, so after a null result an empty buildError means there was no first
    // video, and a set one tells what is wrong with the stretch.
    buildError.reset();
    if (!timeline || timeline->videos.empty() || !timeline->videos.front())
        return nullptr;
    const auto& item = timeline->videos.front();
    if ((buildError = zkStretchProblem(*item)))
        return nullptr;
    renderSize = item->naturalSize();
    auto layers = layerInstructionsForBuildCompositionTracksWithVideoItem(item);
    auto result = ZKTrimCompositionEsec::initWithCompressVideoCompositionVideoComposition(composition, buildVideoCompositionWithLayerInstructions(layers));
    // Taken only after the layer step, which is where resultTimeRange gets its value for this
    // build.
    result->setTimeRange(resultTimeRange);
    return result;
}

std::vector<VideoCompositionLayerInstruction> ZKTrimCompositionEsecBuilder::layerInstructionsForBuildCompositionTracksWithVideoItem(
    const std::shared_ptr<ZKVideoEsecItem>& item)
{
    std::vector<VideoCompositionLayerInstruction> layers;
    MediaTime insertTime = MediaTime::zero();
    if (auto inserted = zkInsertVideoItem(*composition, *item, insertTime)) {
        VideoCompositionLayerInstruction layer;
        layer.trackID = inserted->trackID;
        layer.setTransformAtTime(ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(inserted->sourceTrack), insertTime);
        layers.push_back(std::move(layer));
    }
    // Set whether or not the insert succeeded. With an insertTime of 3 s and a 4 s clip, the range
    // runs from 3 s to 7 s and leaves out the lead-in.
    resultTimeRange = TimeRange::make(insertTime, item->timeRange.duration);
    return layers;
}

std::optional<VideoComposition> ZKTrimCompositionEsecBuilder::buildVideoCompositionWithLayerInstructions(const std::vector<VideoCompositionLayerInstruction>& layers) const
{
    return zkSingleInstructionComposition(layers, composition->duration(), renderSize);
}
