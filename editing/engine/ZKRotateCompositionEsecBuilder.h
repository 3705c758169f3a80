#pragma once

// Builds a rotate composition from a timeline's first video, a rotate item to be
// turned (a plain video item is shown upright): its clip at its timeline position,
// one layer instruction that turns the stored picture by the item's orientation and
// extra quarter turns, a render size of the turned picture. Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

class ZKRotateCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKRotateCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    tov::Size renderSize;
    tov::MediaTime totoalDuration { tov::MediaTime::zero() };

    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    std::vector<tov::VideoCompositionLayerInstruction> layerInstructionsForBuildCompositionWithRotateVideoItem(const std::shared_ptr<ZKVideoEsecItem>& item);
    std::optional<tov::VideoComposition> buildVideoCompositionWithLayerInstructions(const std::vector<tov::VideoCompositionLayerInstruction>& layers) const;
};
