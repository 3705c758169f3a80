#pragma once

// Picks the builder for a timeline by type: 0 basic, 1 merge, 2 rotate, 3 image
// layer, 4 trim, 5 crop, 6 speed scale; any other type gives none. Holds no state;
// main thread.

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
