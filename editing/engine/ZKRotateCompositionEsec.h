#pragma once

// A rotate builder's result: the tracks and the video composition that shows the
// picture turned by the item's extra quarter turns. Behaves as a crop composition.
// Main thread.

#include "editing/engine/ZKCropCompositionEsec.h"

class ZKRotateCompositionEsec : public ZKCropCompositionEsec {
public:
    static std::shared_ptr<ZKRotateCompositionEsec> initWithCompressVideoCompositionVideoComposition(std::shared_ptr<tov::MutableComposition> composition,
        std::optional<tov::VideoComposition> videoComposition)
    {
        auto made = std::make_shared<ZKRotateCompositionEsec>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        return made;
    }
};
