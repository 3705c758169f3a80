#pragma once

// Builds an image-layer composition from a timeline's first video: its clip upright
// at its timeline position, at its upright size, with the timeline's image items as
// layers over it (each fading in and out over its range). Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <optional>
#include <vector>

class ZKImageLayerCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKImageLayerCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    tov::Size renderSize;
    tov::MediaTime totoalDuration { tov::MediaTime::zero() };

    // Null without a first video.
    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    std::vector<tov::VideoCompositionLayerInstruction> layerInstructionsForBuildCompositionTracksWithVideoItem(const std::shared_ptr<ZKVideoEsecItem>& item);
    std::optional<tov::VideoComposition> buildVideoCompositionWithLayerInstructions(const std::vector<tov::VideoCompositionLayerInstruction>& layers) const;
    // A layer over the render rectangle holding each image item's layer; an item not
    // placed yet gets the whole rectangle. Null without image items.
    std::shared_ptr<tov::Layer> buildImageLayer() const;
};
