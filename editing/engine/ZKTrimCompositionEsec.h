#pragma once

// A trim builder's result: the tracks (the clip after an empty lead-in as long
// as its start), the video composition that turns the picture upright, and the
// stretch to export. Immutable after the build; every player item and export
// session gets its own copy of the tracks. Main thread.

#include "editing/engine/ZKCompositionEsec.h"

class ZKTrimCompositionEsec : public ZKCompositionEsec {
public:
    static std::shared_ptr<ZKTrimCompositionEsec> initWithCompressVideoCompositionVideoComposition(std::shared_ptr<tov::MutableComposition> composition,
        std::optional<tov::VideoComposition> videoComposition)
    {
        auto made = std::make_shared<ZKTrimCompositionEsec>();
        made->composition = std::move(composition);
        made->videoComposition = std::move(videoComposition);
        return made;
    }

    std::shared_ptr<tov::MutableComposition> composition;
    // None when the builder made no layer instruction.
    std::optional<tov::VideoComposition> videoComposition;
    // The stretch given to the export session; all zero until set.
    tov::TimeRange timeRange {};
    void setTimeRange(tov::TimeRange range) { timeRange = range; }

    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() override { return playerItemFor(*composition, videoComposition); }
    std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() override { return exportSessionFor(*composition, videoComposition, timeRange); }
    std::string autoChooseCompatiblePresetName() const { return compatiblePresetFor(*composition); }
};
