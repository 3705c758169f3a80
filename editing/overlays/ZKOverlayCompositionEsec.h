#pragma once

// An overlay builder's result: two alternating video tracks with their transitions,
// voice-over and music tracks, the video composition, the music's audio mix and the
// titles' layer (1280 x 720, drawn over the picture whatever its size, origin at the
// top-left). Immutable after the build; every player item and export session gets
// its own copy of the tracks. Main thread.

#include "editing/engine/ZKCompositionEsec.h"
#include "editing/overlays/ZKCompositionEsecOverlay.h"
#include "platform/media/AudioMix.h"

class ZKOverlayCompositionEsec : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKOverlayCompositionEsec> initWithCompressVideoCompositionVideoCompositionAudioMixTitleLayer(
        std::shared_ptr<tov::MutableComposition> composition, std::optional<tov::VideoComposition> videoComposition, std::optional<tov::AudioMix> audioMix,
        std::shared_ptr<tov::Layer> titleLayer)
    {
        auto made = std::make_shared<ZKOverlayCompositionEsec>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        made->audioMix = std::move(audioMix);
        made->titleLayer = std::move(titleLayer);
        return made;
    }

    std::shared_ptr<tov::MutableComposition> composition;
    std::optional<tov::VideoComposition> videoComposition;
    std::optional<tov::AudioMix> audioMix;
    std::shared_ptr<tov::Layer> titleLayer;

    // The canvas titles are laid out on.
    static constexpr tov::Size kTitleCanvasSize { 1280, 720 };

    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() override
    {
        auto item = playerItemFor(*composition, videoComposition);
        item->audioMix = audioMix;
        ZKCompositionEsecOverlay::attachSyncLayer(item, titleLayer);
        return item;
    }
    std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() override
    {
        auto session = exportSessionFor(*composition, ZKCompositionEsecOverlay::withAnimationTool(videoComposition, titleLayer, kTitleCanvasSize, true), std::nullopt);
        if (session)
            session->audioMix = audioMix;
        return session;
    }
    std::string autoChooseCompatiblePresetName() const { return compatiblePresetFor(*composition); }
};
