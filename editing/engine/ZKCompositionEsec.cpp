#include "editing/engine/ZKCompositionEsec.h"

#include "editing/engine/ZKPlayerItemAdditions.h"
#include "platform/mediakit/SynchronizedLayer.h"
#include "platform/mediakit/VideoCompositionCoreAnimationTool.h"

#include <algorithm>

using namespace tov;

std::string ZKCompositionEsec::autoChooseCompatiblePresetNameFromPresets(const std::vector<std::string>& compatible)
{
    for (const char* preferred : { kAssetExportPresetHighestQuality, kAssetExportPresetMediumQuality, kAssetExportPresetLowQuality,
             kAssetExportPreset1920x1080, kAssetExportPreset640x480 }) {
        if (std::find(compatible.begin(), compatible.end(), preferred) != compatible.end())
            return preferred;
    }
    return compatible.empty() ? kAssetExportPreset640x480 : compatible.front();
}

std::string ZKCompositionEsec::compatiblePresetFor(const MutableComposition& composition)
{
    return autoChooseCompatiblePresetNameFromPresets(AssetExportSession::exportPresetsCompatibleWithAsset(composition.copy()));
}

std::shared_ptr<PlayerItem> ZKCompositionEsec::playerItemFor(const MutableComposition& composition, const std::optional<VideoComposition>& video)
{
    auto item = PlayerItem::create(composition.copy());
    item->videoComposition = video;
    return item;
}

std::shared_ptr<AssetExportSession> ZKCompositionEsec::exportSessionFor(const MutableComposition& composition, const std::optional<VideoComposition>& video,
    const std::optional<TimeRange>& range)
{
    auto session = AssetExportSession::create(composition.copy(), compatiblePresetFor(composition));
    if (!session)
        return nullptr;
    if (range)
        session->timeRange = *range;
    session->videoComposition = video;
    return session;
}

void ZKCompositionEsec::attachSyncLayer(const std::shared_ptr<PlayerItem>& item, const std::shared_ptr<Layer>& overlay)
{
    if (!item || !overlay)
        return;
    auto sync = SynchronizedLayer::synchronizedLayerWithPlayerItem(item);
    sync->addSublayer(overlay);
    ZKPlayerItemAdditions::setSyncLayer(*item, sync);
}

std::optional<VideoComposition> ZKCompositionEsec::withAnimationTool(std::optional<VideoComposition> video, const std::shared_ptr<Layer>& overlay, Size parentSize,
    bool flipped)
{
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
