#pragma once

// Builds a crop composition from a timeline's first video, which must be a crop
// item to be cropped (a plain video item is shown whole): its clip at its
// timeline position, one layer instruction that turns the frame upright and
// moves the crop origin to (0, 0), a render size of the crop, over
// [0, end of the clip). Insert errors are logged and the build goes on. Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

class ZKCropCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKCropCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    tov::Size renderSize;
    // The end of the last inserted clip in the composition.
    tov::MediaTime totoalDuration { tov::MediaTime::zero() };

    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    std::vector<tov::VideoCompositionLayerInstruction> layerInstructionsForBuildCompositionWithCropVideoItem(const std::shared_ptr<ZKVideoEsecItem>& item);
    std::optional<tov::VideoComposition> buildVideoCompositionWithLayerInstructions(const std::vector<tov::VideoCompositionLayerInstruction>& layers) const;
};
