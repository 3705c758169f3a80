#pragma once

// Picks the builder for a timeline by type: 4 trim, 5 crop. The basic (0), merge
// (1), rotate (2), image-layer (3) and speed (6) builders are not built yet and
// give no builder, like any type above 6. Holds no state; main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"

#include <memory>

class ZKCompositionEsecBuilderFactory {
public:
    std::shared_ptr<ZKCompositionEsecBuilder> builderCompressVideoForTimelineWithType(std::shared_ptr<ZKTimelineEsec> timeline, unsigned type) const;
    // Type 1 (merge).
    std::shared_ptr<ZKCompositionEsecBuilder> builderCompressVideoForTimeline(std::shared_ptr<ZKTimelineEsec> timeline) const
    {
        return builderCompressVideoForTimelineWithType(std::move(timeline), 1);
    }
};
