#pragma once

// A basic builder's result: tracks only, no video composition, so the picture is
// shown as stored (the media layer renders the composition track as it is). Main thread.

#include "editing/engine/ZKCompositionEsec.h"

class ZKBasicCompositionEsec : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKBasicCompositionEsec> compositionCompressVideoWithComposition(std::shared_ptr<tov::MutableComposition> composition)
    {
        auto made = std::make_shared<ZKBasicCompositionEsec>();
        made->composition = std::move(composition);
        return made;
    }

    std::shared_ptr<tov::MutableComposition> composition;

    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() override { return playerItemFor(*composition, std::nullopt); }
    std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() override { return exportSessionFor(*composition, std::nullopt, std::nullopt); }
    std::string autoChooseCompatiblePresetName() const { return compatiblePresetFor(*composition); }
};
