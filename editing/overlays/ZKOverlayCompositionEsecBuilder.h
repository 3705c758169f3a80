#pragma once

// Builds an overlay composition from a timeline: the videos alternate between two
// video tracks (A, B, A, ...) and overlap by one second when the timeline has
// transitions; each overlap gets the dissolve, push or wipe of its transition; the
// voice-overs and the music go on audio tracks of their own, the music with its
// volume ramps when there is exactly one music item; titles become animated layers
// over the picture. The clips' own sound is not used. Not in the factory's table: callers make it directly. Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "editing/engine/ZKTransitionEsecInstructions.h"
#include "platform/media/AudioMix.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <optional>
#include <vector>

class ZKOverlayCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKOverlayCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    std::weak_ptr<tov::MutableCompositionTrack> musicTrack;

    // Never null, also for an empty timeline (whose export then fails).
    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    void buildCompositionTracks();
    tov::VideoComposition buildVideoComposition();
    // The instructions with exactly two layers, in order, alternating which layer ends;
    // pair i gets transition i while there are transitions.
    std::vector<ZKTransitionEsecInstructions> transitionInstructionsInVideoComposition(const tov::VideoComposition& videoComposition) const;
    std::optional<tov::AudioMix> buildAudioMix() const;
    // A 1280 x 720 layer holding each title's layer in order; null without titles.
    std::shared_ptr<tov::Layer> buildTitleLayer() const;
};
