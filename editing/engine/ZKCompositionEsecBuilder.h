#pragma once

// Turns a timeline into a composition; null when the timeline gives none. Main thread.

#include "editing/engine/ZKCompositionEsec.h"

#include <memory>

class ZKCompositionEsecBuilder {
public:
    virtual ~ZKCompositionEsecBuilder() = default;
    virtual std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() = 0;
};
