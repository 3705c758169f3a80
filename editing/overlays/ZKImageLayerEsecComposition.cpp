/*
 * Delivers the built clip and its images either as a player item or as an export session.
 */
#include "editing/overlays/ZKImageLayerEsecComposition.h"

using namespace tov;

std::shared_ptr<PlayerItem> ZKImageLayerEsecComposition::makeCompressVideoPlayable()
{
    auto item = playerItemFor(*composition, videoComposition);
    ZKCompositionEsecOverlay::attachSyncLayer(item, imageLayer);
    return item;
}

std::shared_ptr<AssetExportSession> ZKImageLayerEsecComposition::makeCompressVideoExportable()
{
    // Without a video composition the empty size is never used, since withAnimationTool returns
    // before reading it.
    Size size = videoComposition ? videoComposition->renderSize : Size();
    return exportSessionFor(*composition, ZKCompositionEsecOverlay::withAnimationTool(videoComposition, imageLayer, size, false), std::nullopt);
}
