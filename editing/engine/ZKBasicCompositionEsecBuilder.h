#pragma once

// Builds a basic composition from a timeline: one video track with every video clip,
// one audio track with the voice-overs and one with the music, each clip at its
// timeline position or after the previous one. No video composition: nothing is
// turned upright. Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKMediaEsecItem.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"

#include <memory>
#include <vector>

class ZKBasicCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKBasicCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;

    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    // One track of type holding the items one after another; nothing for an empty list.
    // An item whose asset has no track of that type inserts nothing (logged), and the
    // running time still grows by its range.
    void addCompositionTrackOfTypeWiVTMediaItems(tov::MediaType type, const std::vector<std::shared_ptr<ZKMediaEsecItem>>& items);
};
