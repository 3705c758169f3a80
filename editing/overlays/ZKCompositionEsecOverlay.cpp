#include "editing/overlays/ZKCompositionEsecOverlay.h"

#include "editing/overlays/ZKPlayerItemAdditions.h"
#include "platform/foundation/MainThread.h"
#include "platform/mediakit/SynchronizedLayer.h"
#include "platform/mediakit/VideoCompositionCoreAnimationTool.h"

#include <algorithm>

using namespace tov;

void ZKCompositionEsecOverlay::attachSyncLayer(const std::shared_ptr<PlayerItem>& item, const std::shared_ptr<Layer>& overlay)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompositionEsecOverlay::attachSyncLayer");
    if (!item || !overlay)
        return;
    auto sync = SynchronizedLayer::synchronizedLayerWithPlayerItem(item);
    sync->addSublayer(overlay);
    ZKPlayerItemAdditions::setSyncLayer(*item, sync);
}

std::optional<VideoComposition> ZKCompositionEsecOverlay::withAnimationTool(std::optional<VideoComposition> video, const std::shared_ptr<Layer>& overlay, Size parentSize,
    bool flipped)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompositionEsecOverlay::withAnimationTool");
    if (!video || !overlay)
        return video;
    auto parent = Layer::create();
    auto videoLayer = Layer::create();
    parent->setFrame(Rect(0, 0, parentSize.width, parentSize.height));
    videoLayer->setFrame(Rect(0, 0, parentSize.width, parentSize.height));
    parent->setGeometryFlipped(flipped);
    // A layer has one superlayer: the overlay leaves a player's synchronized layer for
    // the copy and is put back right after.
    auto previous = overlay->superlayer();
    size_t index = 0;
    if (previous) {
        const auto& siblings = previous->sublayers();
        index = size_t(std::find(siblings.begin(), siblings.end(), overlay) - siblings.begin());
    }
    parent->addSublayer(videoLayer);
    parent->addSublayer(overlay);
    // The stored video composition stays without a tool, so player items made later
    // do not draw the overlay a second time over their synchronized layer.
    video->animationTool = VideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayerInLayer(videoLayer, parent);
    overlay->removeFromSuperlayer();
    if (previous)
        previous->insertSublayer(overlay, index);
    return video;
}
