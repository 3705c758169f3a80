/*
 * Turns the first video of a timeline into a composition plus the layer instruction that shows it
 * rotated. The build runs in a fixed order: new composition, render size, track insertion, then
 * the video composition, which reads the totoalDuration and renderSize left by the earlier steps.
 * Clips that are not rotate items go through the same path with their own size and upright
 * transform.
 */
#include "editing/engine/ZKRotateCompositionEsecBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/engine/ZKOrientationEsecTool.h"
#include "editing/engine/ZKRotateCompositionEsec.h"
#include "editing/engine/ZKRotateVideoEsecItem.h"
#include "platform/foundation/MainThread.h"

using namespace tov;

std::shared_ptr<ZKRotateCompositionEsecBuilder> ZKRotateCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKRotateCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKRotateCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKRotateCompositionEsecBuilder::buildCompressVideoComposition");
    // A fresh composition per build keeps a result handed out earlier from being changed, since
    // that result shares the old object.
    composition = MutableComposition::create();
    if (!timeline || timeline->videos.empty() || !timeline->videos.front())
        return nullptr;
    const auto& item = timeline->videos.front();
    auto rotate = std::dynamic_pointer_cast<ZKRotateVideoEsecItem>(item);
    // Size and layer transform have to describe the same turn. A stored 1920x1080 track without a
    // turn of its own, at currRotation 1, needs a 1080x1920 render size.
    renderSize = rotate ? rotate->naturalSizeAfterCompressVideoCurrentRotaion() : item->naturalSize();
    auto layers = layerInstructionsForBuildCompositionWithRotateVideoItem(item);
    return ZKRotateCompositionEsec::initWithCompressVideoCompositionVideoComposition(composition, buildVideoCompositionWithLayerInstructions(layers));
}

std::vector<VideoCompositionLayerInstruction> ZKRotateCompositionEsecBuilder::layerInstructionsForBuildCompositionWithRotateVideoItem(
    const std::shared_ptr<ZKVideoEsecItem>& item)
{
    std::vector<VideoCompositionLayerInstruction> layers;
    MediaTime insertTime = MediaTime::zero();
    totoalDuration = MediaTime::zero();
    auto inserted = zkInsertVideoItem(*composition, *item, insertTime);
    // Without an inserted track the list stays empty and totoalDuration stays zero; the caller
    // still returns a composition object, not null.
    if (!inserted)
        return layers;
    auto rotate = std::dynamic_pointer_cast<ZKRotateVideoEsecItem>(item);
    VideoCompositionLayerInstruction layer;
    layer.trackID = inserted->trackID;
    layer.setTransformAtTime(rotate ? rotate->finalTrasformForAfterCompressVideoCurrentRotaion()
                                    : ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(inserted->sourceTrack),
        insertTime);
    layers.push_back(std::move(layer));
    // The end of the clip, not just its length: inserted at 2 s with 5 s of picture, it gives 7 s.
    totoalDuration = insertTime + item->timeRange.duration;
    return layers;
}

std::optional<VideoComposition> ZKRotateCompositionEsecBuilder::buildVideoCompositionWithLayerInstructions(
    const std::vector<VideoCompositionLayerInstruction>& layers) const
{
    return zkSingleInstructionComposition(layers, totoalDuration, renderSize);
}
