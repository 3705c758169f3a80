#pragma once

// One track of an asset as the probe found it: media type, natural size,
// preferred transform, frame rate, data rate and format descriptions. Immutable
// once the asset has loaded, so any thread may read it; the asset owns its
// tracks and each track points back to it weakly.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/CompositionTrackSegment.h"
#include "platform/media/FormatDescription.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/TimeRange.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tov {

class Asset;

class AssetTrack {
public:
    // The file's own track id when it has one, else the 1-based position.
    int32_t trackID { 0 };
    MediaType mediaType { MediaType::Other };
    // Position of the track among all of the file's streams (file order).
    int streamIndex { 0 };
    TimeRange timeRange;
    // Encoded picture size, before the preferred transform.
    Size naturalSize;
    // From the file's display matrix; quarter turns have exact 0 and ±1 entries.
    AffineTransform preferredTransform;
    // Frames per second, kept fractional (30000/1001 reads 29.97); 0 for audio.
    float nominalFrameRate { 0 };
    // Pictures in a video track when the file tells (1 for a still image); 0 when unknown.
    int64_t frameCount { 0 };
    // Bits per second over the track's samples; 0 when unknown.
    float estimatedDataRate { 0 };
    std::vector<FormatDescription> formatDescriptions;
    std::weak_ptr<Asset> asset;
    // A composition's track: its segments in time order, covering its time range
    // without gaps. Empty for a file's track.
    std::vector<CompositionTrackSegment> segments;

    bool hasMediaCharacteristicHDR() const;
    // A file's track, or a composition track with at least one non-empty segment.
    bool hasMedia() const;
};

} // namespace tov
