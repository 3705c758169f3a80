#pragma once

// One stretch of a composition track: a time range of a source track placed at a
// target range of the composition (scaled when the two durations differ), or an
// empty stretch (black or silent). Plain value; it keeps its source track alive.

#include "platform/media/TimeRange.h"

#include <memory>

namespace tov {

class Asset;
class AssetTrack;

struct CompositionTrackSegment {
    // Null for an empty segment.
    std::shared_ptr<AssetTrack> sourceTrack;
    // The source track's asset, kept alive as long as the segment (tracks point to it weakly).
    std::shared_ptr<Asset> sourceAsset;
    TimeRange sourceRange;
    TimeRange targetRange;

    bool isEmpty() const { return !sourceTrack; }
    // Target time t reads source time start + (t − target start) × source duration / target duration.
    MediaTime sourceTimeForTargetTime(MediaTime time) const
    {
        if (targetRange.duration == sourceRange.duration || targetRange.duration <= MediaTime::zero())
            return sourceRange.start + (time - targetRange.start);
        double scale = sourceRange.duration.seconds() / targetRange.duration.seconds();
        MediaTime into = time - targetRange.start;
        return sourceRange.start + MediaTime::makeWithSeconds(into.seconds() * scale, 90000);
    }
};

} // namespace tov
