/*
 * Checks the first video of a timeline, inserts it into a new composition and pairs that with its
 * picture instructions. The steps pass values through fields: the build sets composition and
 * renderSize, the layer step fills the composition and totoalDuration, and the last step reads
 * renderSize and totoalDuration, so they must run in this order.
 */
#include "editing/engine/ZKCropCompositionEsecBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/engine/ZKCropCompositionEsec.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/engine/ZKEditSourceEsecCheck.h"
#include "editing/engine/ZKOrientationEsecTool.h"
#include "platform/foundation/MainThread.h"

using namespace tov;

std::shared_ptr<ZKCropCompositionEsecBuilder> ZKCropCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKCropCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKCropCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKCropCompositionEsecBuilder::buildCompressVideoComposition");
    // Each build starts a new composition because the result shares this pointer; reusing it would
    // change a result already handed out.
    composition = MutableComposition::create();
    buildError.reset();
    if (!timeline || timeline->videos.empty() || !timeline->videos.front())
        return nullptr;
    const auto& item = timeline->videos.front();
    // Null for a plain video item, which then takes its natural size and the orientation tool's
    // transform.
    auto crop = std::dynamic_pointer_cast<ZKCropVideoEsecItem>(item);
    if ((buildError = zkStretchProblem(*item)))
        return nullptr;
    // A rectangle reaching outside the picture would crop black borders into the video.
    if (crop && (crop->cropVideoFrame.size.width != 0 || crop->cropVideoFrame.size.height != 0)
        && (buildError = ZKEditSourceEsecCheck::cropProblem(crop->cropVideoFrame, item->naturalSize())))
        return nullptr;
    // A rectangle of 640 x 360 that passed the check gives a 640 x 360 render size; one of 0 x 0
    // skipped the check and gives the natural size. One of 100 x 0 was refused above as empty.
    renderSize = crop ? crop->naturalSizeAfterCompressVideoCrop() : item->naturalSize();
    auto layers = layerInstructionsForBuildCompositionWithCropVideoItem(item);
    return ZKCropCompositionEsec::initWithCompressVideoCompositionVideoComposition(composition, buildVideoCompositionWithLayerInstructions(layers));
}

std::vector<VideoCompositionLayerInstruction> ZKCropCompositionEsecBuilder::layerInstructionsForBuildCompositionWithCropVideoItem(
    const std::shared_ptr<ZKVideoEsecItem>& item)
{
    std::vector<VideoCompositionLayerInstruction> layers;
    MediaTime insertTime = MediaTime::zero();
    totoalDuration = MediaTime::zero();
    auto inserted = zkInsertVideoItem(*composition, *item, insertTime);
    // The duration stays zero and the empty list makes the video composition none, yet the build
    // still returns a result, one to which no track was added.
    if (!inserted)
        return layers;
    auto crop = std::dynamic_pointer_cast<ZKCropVideoEsecItem>(item);
    VideoCompositionLayerInstruction layer;
    layer.trackID = inserted->trackID;
    layer.setTransformAtTime(crop ? crop->finalTrasformForCompressVideoAfterCurrentCrop()
                                  : ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(inserted->sourceTrack),
        insertTime);
    layers.push_back(std::move(layer));
    totoalDuration = insertTime + item->timeRange.duration;
    return layers;
}

std::optional<VideoComposition> ZKCropCompositionEsecBuilder::buildVideoCompositionWithLayerInstructions(const std::vector<VideoCompositionLayerInstruction>& layers) const
{
    return zkSingleInstructionComposition(layers, totoalDuration, renderSize);
}
