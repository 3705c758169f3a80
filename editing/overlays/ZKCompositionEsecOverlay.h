#pragma once

// How a composition carries layers over its picture (titles, images): a synchronized
// layer on each player item it makes, and an animation tool in the video composition
// of each export. The layers are the toolkit's, so this sits with the overlay
// builders above the engine, which itself links no toolkit. Main thread.

#include "platform/graphics/Geometry.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <optional>

class ZKCompositionEsecOverlay {
public:
    // A synchronized layer holding overlay on the item (its syncLayer).
    static void attachSyncLayer(const std::shared_ptr<tov::PlayerItem>& item, const std::shared_ptr<tov::Layer>& overlay);
    // The video composition with an animation tool that draws overlay over each
    // exported frame inside a parent of parentSize (flipped: origin top-left). The
    // tool copies the layers at once; overlay then goes back where it was, so a
    // player item made earlier keeps showing it.
    static std::optional<tov::VideoComposition> withAnimationTool(std::optional<tov::VideoComposition> video, const std::shared_ptr<tov::Layer>& overlay,
        tov::Size parentSize, bool flipped);
};
