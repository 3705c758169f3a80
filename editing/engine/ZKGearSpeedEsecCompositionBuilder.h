#pragma once

// Builds a speed-scale composition from a timeline's first video: its clip upright at
// its timeline position, then every track (video first, then audio) and the one
// instruction rescaled in time by the clip's speedScale, read once at the start of
// the build (1 for a plain video item). A speed of 0 or below, or not finite, gives
// no composition. Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

class ZKGearSpeedEsecCompositionBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKGearSpeedEsecCompositionBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    tov::Size renderSize;
    tov::MediaTime totoalDuration { tov::MediaTime::zero() };

    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    std::vector<tov::VideoCompositionLayerInstruction> layerInstructionsForBuildCompositionWithVideoItem(const std::shared_ptr<ZKVideoEsecItem>& item);
    std::optional<tov::VideoComposition> buildVideoCompositionWithLayerInstructions(const std::vector<tov::VideoCompositionLayerInstruction>& layers) const;

    // duration scaled by 1/speed as the design computes it: the value in single
    // precision divided by the speed, truncated, at the same timescale.
    static tov::MediaTime scaledDuration(tov::MediaTime duration, float speed);

private:
    float m_speed { 1 };
};
