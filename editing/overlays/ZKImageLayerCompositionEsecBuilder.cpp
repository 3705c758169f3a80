/*
 * Assembles a composition from the timeline's first video and stacks the image items in one parent
 * layer over it. The build sets the render size, inserts the clip, then derives the video
 * composition and the image layer from that shared state. The helpers therefore rely on
 * buildCompressVideoComposition having run its earlier steps.
 */
#include "editing/overlays/ZKImageLayerCompositionEsecBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/overlays/ZKImageEsecItem.h"
#include "editing/overlays/ZKImageLayerEsecComposition.h"
#include "platform/foundation/MainThread.h"

using namespace tov;

std::shared_ptr<ZKImageLayerCompositionEsecBuilder> ZKImageLayerCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKImageLayerCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKImageLayerCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKImageLayerCompositionEsecBuilder::buildCompressVideoComposition");
    composition = MutableComposition::create();
    if (!timeline || timeline->videos.empty() || !timeline->videos.front())
        return nullptr;
    const auto& item = timeline->videos.front();
    renderSize = item->naturalSize();
    // Comes before the video composition is built, because that step needs these layers and reads
    // totoalDuration, the member passed to the insert helper here. The two calls in the return
    // below may run in either order: both read renderSize, and neither uses the other's result.
    auto layers = layerInstructionsForBuildCompositionTracksWithVideoItem(item);
    return ZKImageLayerEsecComposition::initWithCompressVideoCompositionVideoCompositionImageLayer(composition,
        buildVideoCompositionWithLayerInstructions(layers), buildImageLayer());
}

std::vector<VideoCompositionLayerInstruction> ZKImageLayerCompositionEsecBuilder::layerInstructionsForBuildCompositionTracksWithVideoItem(
    const std::shared_ptr<ZKVideoEsecItem>& item)
{
    return zkUprightLayerInstructions(*composition, *item, totoalDuration);
}

std::optional<VideoComposition> ZKImageLayerCompositionEsecBuilder::buildVideoCompositionWithLayerInstructions(
    const std::vector<VideoCompositionLayerInstruction>& layers) const
{
    return zkSingleInstructionComposition(layers, totoalDuration, renderSize);
}

std::shared_ptr<Layer> ZKImageLayerCompositionEsecBuilder::buildImageLayer() const
{
    if (!timeline || timeline->imageItems.empty())
        return nullptr;
    auto parent = Layer::create();
    parent->setBounds(Rect(0, 0, renderSize.width, renderSize.height));
    // The position is the middle of the render rectangle: (960, 540) for 1920 x 1080.
    parent->setPosition({ renderSize.width * 0.5, renderSize.height * 0.5 });
    for (const auto& entry : timeline->imageItems) {
        auto item = std::dynamic_pointer_cast<ZKImageEsecItem>(entry);
        if (!item)
            continue;
        // Filled in first because buildCompressVideoLayer gives no layer for a zero frame. The
        // rectangle is written into the timeline's own item, so it is still set there after the
        // build.
        if (item->frame == Rect())
            item->frame = Rect(0, 0, renderSize.width, renderSize.height);
        if (auto layer = item->buildCompressVideoLayer())
            parent->addSublayer(layer);
    }
    return parent;
}
