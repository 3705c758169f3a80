#pragma once

// A crop builder's result: the tracks and the video composition that turns the
// picture upright and shows the crop rectangle at the render size. Immutable
// after the build; every player item and export session gets its own copy of
// the tracks. Main thread.

#include "editing/engine/ZKCompositionEsec.h"

class ZKCropCompositionEsec : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKCropCompositionEsec> initWithCompressVideoCompositionVideoComposition(std::shared_ptr<tov::MutableComposition> composition,
        std::optional<tov::VideoComposition> videoComposition)
    {
        auto made = std::make_shared<ZKCropCompositionEsec>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        return made;
    }

    std::shared_ptr<tov::MutableComposition> composition;
    // None when the builder made no layer instruction.
    std::optional<tov::VideoComposition> videoComposition;

    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() override { return playerItemFor(*composition, videoComposition); }
    std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() override { return exportSessionFor(*composition, videoComposition, std::nullopt); }
    std::string autoChooseCompatiblePresetName() const { return compatiblePresetFor(*composition); }
};
