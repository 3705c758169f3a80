#pragma once

// An image-layer builder's result: the clip's tracks, the video composition that
// shows it upright, and the layer of images laid over it. A player item carries the
// images in a synchronized layer (ZKPlayerItemAdditions::syncLayer); an export draws
// them into every frame through the animation tool, the parent's origin at the
// bottom-left corner. Immutable after the build. Main thread.

#include "editing/engine/ZKCompositionEsec.h"
#include "editing/overlays/ZKCompositionEsecOverlay.h"
#include "platform/ui/Layer.h"

class ZKImageLayerEsecComposition : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKImageLayerEsecComposition> initWithCompressVideoCompositionVideoCompositionImageLayer(
        std::shared_ptr<tov::MutableComposition> composition, std::optional<tov::VideoComposition> videoComposition, std::shared_ptr<tov::Layer> imageLayer)
    {
        auto made = std::make_shared<ZKImageLayerEsecComposition>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        made->imageLayer = std::move(imageLayer);
        return made;
    }

    std::shared_ptr<tov::MutableComposition> composition;
    std::optional<tov::VideoComposition> videoComposition;
    std::shared_ptr<tov::Layer> imageLayer;

    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() override;
    std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() override;
    std::string autoChooseCompatiblePresetName() const { return compatiblePresetFor(*composition); }
};
