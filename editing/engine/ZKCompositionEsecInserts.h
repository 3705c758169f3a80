#pragma once

// The steps the trim and crop builders share: put a video item's first video
// track (and its first audio track) into a composition at the item's timeline
// position, and wrap layer instructions into a 30 frames-a-second video
// composition with one instruction. Main thread.

#include "editing/engine/ZKVideoEsecItem.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/VideoComposition.h"

#include <optional>
#include <vector>

struct ZKInsertedVideo {
    int32_t trackID;
    std::shared_ptr<tov::AssetTrack> sourceTrack;
};

// Why the item's stretch cannot be cut from its source: the source is a still
// picture (or unreadable), or the item's range is not inside it. Nothing for a source
// without video, which builds a composition without media (its export fails).
std::optional<tov::Error> zkStretchProblem(const ZKVideoEsecItem& item);

// Nothing when the item's asset has no video track. insertTime becomes the
// item's timeline position when that is valid. A source without sound still
// gets an (empty) audio track. Insert errors are logged; the build goes on.
std::optional<ZKInsertedVideo> zkInsertVideoItem(tov::MutableComposition& composition, const ZKVideoEsecItem& item, tov::MediaTime& insertTime);

// The single-clip pattern: the item inserted at its timeline position and one layer
// instruction turning its picture upright there (the orientation tool's transform);
// totalDuration becomes the insert time plus the item's range. Empty without video.
std::vector<tov::VideoCompositionLayerInstruction> zkUprightLayerInstructions(tov::MutableComposition& composition, const ZKVideoEsecItem& item,
    tov::MediaTime& totalDuration);

// One track of type holding the items one after another (a valid timeline position
// moves the running time there); null for an empty list. An item whose asset has no
// track of that type inserts nothing (logged) and still moves the running time by its range.
std::shared_ptr<tov::MutableCompositionTrack> zkAddCompositionTrackOfTypeWithItems(tov::MutableComposition& composition, tov::MediaType type,
    const std::vector<std::shared_ptr<ZKMediaEsecItem>>& items);

// None for an empty list.
std::optional<tov::VideoComposition> zkSingleInstructionComposition(const std::vector<tov::VideoCompositionLayerInstruction>& layers, tov::MediaTime duration,
    tov::Size renderSize);
