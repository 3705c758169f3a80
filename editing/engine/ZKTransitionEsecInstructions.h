#pragma once

// One overlap of two clips in an overlay composition: the instruction over it, the
// layer of the clip that ends (from) and of the clip that begins (to), and the
// transition applied between them (none when the timeline has fewer transitions than
// overlaps). Indices into the instruction's layers, so the pair stays valid while the
// video composition is edited. Plain record.

#include "editing/engine/ZKVideoEsecTransition.h"

#include <cstddef>
#include <memory>

struct ZKTransitionEsecInstructions {
    size_t compositionInstruction { 0 };
    size_t fromLayerInstruction { 0 };
    size_t toLayerInstruction { 1 };
    std::shared_ptr<ZKVideoEsecTransition> transition;
};
