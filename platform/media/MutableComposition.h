#pragma once

// An editable composition: tracks of a media type holding segments of other
// assets' tracks. copy() makes the immutable composition asset that readers,
// export sessions and player items take; later edits leave such copies alone.
// Not thread-safe: edit from one thread. Made by create(), shared by its users.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/Asset.h"
#include "platform/media/MutableCompositionTrack.h"

#include <memory>
#include <vector>

namespace tov {

class MutableComposition {
public:
    static std::shared_ptr<MutableComposition> create();

    // trackID 0 assigns a free id; an id already in use gives null.
    std::shared_ptr<MutableCompositionTrack> addMutableTrackWithMediaType(MediaType type, int32_t trackID = 0);
    void removeTrack(const std::shared_ptr<MutableCompositionTrack>& track);
    const std::vector<std::shared_ptr<MutableCompositionTrack>>& tracks() const { return m_tracks; }
    std::vector<std::shared_ptr<MutableCompositionTrack>> tracksWithMediaType(MediaType type) const;
    std::shared_ptr<MutableCompositionTrack> trackWithTrackID(int32_t trackID) const;

    // The end of the longest track.
    MediaTime duration() const;
    // Scales range in every track.
    ErrorOr<void> scaleTimeRangeToDuration(TimeRange range, MediaTime duration);

    // An immutable composition asset of the tracks as they are now.
    std::shared_ptr<Asset> copy() const;

private:
    MutableComposition() = default;

    std::vector<std::shared_ptr<MutableCompositionTrack>> m_tracks;
};

} // namespace tov
