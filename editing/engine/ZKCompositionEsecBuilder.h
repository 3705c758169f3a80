#pragma once

// Turns a timeline into a composition; null when the timeline gives none. Main thread.

#include "editing/engine/ZKCompositionEsec.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <optional>

class ZKCompositionEsecBuilder {
public:
    virtual ~ZKCompositionEsecBuilder() = default;
    virtual std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() = 0;

    // Why the last build gave null although the timeline has a clip: the clip cannot
    // give what was asked (a still picture, a stretch or crop outside it). Builders
    // that check nothing leave it empty.
    std::optional<tov::Error> buildError;
};
