#pragma once

// A speed-scale builder's result: tracks rescaled in time by the clip's speed and
// the video composition that shows them upright. Behaves as a crop composition.
// Main thread.

#include "editing/engine/ZKCropCompositionEsec.h"

class ZKGearSpeedEsecComposition : public ZKCropCompositionEsec {
public:
    static std::shared_ptr<ZKGearSpeedEsecComposition> initWithCompressVideoCompositionVideoComposition(std::shared_ptr<tov::MutableComposition> composition,
        std::optional<tov::VideoComposition> videoComposition)
    {
        auto made = std::make_shared<ZKGearSpeedEsecComposition>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        return made;
    }
};
