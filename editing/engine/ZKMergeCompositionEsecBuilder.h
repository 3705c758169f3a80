#pragma once

// Builds a merge composition from all of a timeline's videos: each clip on a video
// and an audio track of its own, one after another (or at its timeline position),
// fitted and centred in one picture as wide as the widest clip with the widest
// clip's shape (never narrower than 9:16), and hidden when it ends. Clips without a
// video track are skipped without moving the running time. Main thread.

#include "editing/engine/ZKCompositionEsecBuilder.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

class ZKMergeCompositionEsecBuilder : public ZKCompositionEsecBuilder {
public:
    static std::shared_ptr<ZKMergeCompositionEsecBuilder> initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline);

    std::shared_ptr<ZKTimelineEsec> timeline;
    std::shared_ptr<tov::MutableComposition> composition;
    tov::Size renderSize;
    tov::MediaTime totoalDuration { tov::MediaTime::zero() };

    std::shared_ptr<ZKCompositionEsec> buildCompressVideoComposition() override;
    static tov::Size finalRenderSizeWithMediaItems(const std::vector<std::shared_ptr<ZKVideoEsecItem>>& items);
    static tov::Size naturalSizeForVideoAssetTrack(const tov::AssetTrack& track);
    std::vector<tov::VideoCompositionLayerInstruction> layerInstructionsWithMediaItems(const std::vector<std::shared_ptr<ZKVideoEsecItem>>& items);
    std::optional<tov::VideoComposition> buildVideoCompositionWithLayerInstructions(const std::vector<tov::VideoCompositionLayerInstruction>& layers) const;
    // A new track of type with the item's range of its asset's first track of that type
    // at time; null when the asset has no such track (nothing is added then).
    std::shared_ptr<tov::MutableCompositionTrack> addCompositionTrackOfTypeWiVTMediaItem(tov::MediaType type, const ZKMediaEsecItem& item, tov::MediaTime time);
};
