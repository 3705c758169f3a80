#pragma once

// An overlay builder's result: two alternating video tracks with their transitions,
// voice-over and music tracks, the video composition and the music's audio mix.
// Immutable after the build; every player item and export session gets its own copy
// of the tracks. Main thread.

#include "editing/engine/ZKCompositionEsec.h"
#include "platform/media/AudioMix.h"

class ZKOverlayCompositionEsec : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKOverlayCompositionEsec> initWithCompressVideoCompositionVideoCompositionAudioMix(
        std::shared_ptr<tov::MutableComposition> composition, std::optional<tov::VideoComposition> videoComposition, std::optional<tov::AudioMix> audioMix)
    {
        auto made = std::make_shared<ZKOverlayCompositionEsec>();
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
