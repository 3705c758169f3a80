#pragma once

// Builds a trim composition from a timeline's first video: its clip (picture and
// sound) at its timeline position, which the trim screen sets to the clip's own
// source start, so the clip follows an empty lead-in of that length; one layer
// instruction turns it upright over the whole composition; the result carries
// the clip's stretch as the range to export. Insert errors are logged and the
// build goes on (an empty composition later fails to export). Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

class ZKTrimCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKTrimCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    tov::Size renderSize;
    tov::TimeRange resultTimeRange {};

    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    // Fills the composition with the item's tracks; the layer instructions that turn them.
    std::vector<tov::VideoCompositionLayerInstruction> layerInstructionsForBuildCompositionTracksWithVideoItem(const std::shared_ptr<ZKVideoEsecItem>& item);
    // One instruction over the whole composition at 30 frames a second; none for no layers.
    std::optional<tov::VideoComposition> buildVideoCompositionWithLayerInstructions(const std::vector<tov::VideoCompositionLayerInstruction>& layers) const;
};
