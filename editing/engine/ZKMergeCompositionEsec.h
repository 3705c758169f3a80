#pragma once

// A merge builder's result: every clip on tracks of its own, one after another, each
// fitted and centred in one picture size, and an audio mix (the builder gives none).
// Main thread.

#include "editing/engine/ZKCompositionEsec.h"
#include "platform/media/AudioMix.h"

class ZKMergeCompositionEsec : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKMergeCompositionEsec> initWithCompressVideoCompositionVideoCompositionAudioMix(std::shared_ptr<tov::MutableComposition> composition,
        std::optional<tov::VideoComposition> videoComposition, std::optional<tov::AudioMix> audioMix)
    {
        auto made = std::make_shared<ZKMergeCompositionEsec>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        made->audioMix = std::move(audioMix);
        return made;
    }

    std::shared_ptr<tov::MutableComposition> composition;
    std::optional<tov::VideoComposition> videoComposition;
    std::optional<tov::AudioMix> audioMix;

    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() override
    {
        auto item = playerItemFor(*composition, videoComposition);
        item->audioMix = audioMix;
        return item;
    }
    std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() override
    {
        auto session = exportSessionFor(*composition, videoComposition, std::nullopt);
        if (session)
            session->audioMix = audioMix;
        return session;
    }
    std::string autoChooseCompatiblePresetName() const { return compatiblePresetFor(*composition); }
};
