#pragma once

// One track of a mutable composition: segments of source tracks (of one media
// type) laid out in composition time, with empty segments where nothing was
// inserted. Inserting pushes what lies after the insert time later; scaling a
// range stretches or squeezes the segments inside it (scaled sound keeps its
// pitch when read). The natural size is the first source track's unless set;
// the preferred transform is the identity unless set. Not thread-safe: edit a
// composition from one thread; readers work on immutable copies.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/CompositionTrackSegment.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/TimeRange.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

class MutableCompositionTrack {
public:
    MutableCompositionTrack(int32_t trackID, MediaType mediaType);

    int32_t trackID() const { return m_trackID; }
    MediaType mediaType() const { return m_mediaType; }
    const std::vector<CompositionTrackSegment>& segments() const { return m_segments; }
    // From 0 to the end of the last segment; zero when empty.
    TimeRange timeRange() const;

    Size naturalSize() const { return m_naturalSize.value_or(Size {}); }
    void setNaturalSize(Size size) { m_naturalSize = size; }
    AffineTransform preferredTransform;
    float nominalFrameRate() const { return m_nominalFrameRate; }

    // Inserts range of track (same media type) at time. Refused, with nothing
    // inserted, for an invalid, empty or negative range, one starting at or past
    // the source's end, or an invalid or negative time; a range running past the
    // source's end is cut there. A gap before time becomes an empty segment.
    ErrorOr<void> insertTimeRangeOfTrackAtTime(TimeRange range, const std::shared_ptr<AssetTrack>& track, MediaTime time);
    // Gives range (in composition time) the new duration; what follows moves with it.
    ErrorOr<void> scaleTimeRangeToDuration(TimeRange range, MediaTime duration);
    // Takes range out; what follows moves earlier.
    ErrorOr<void> removeTimeRange(TimeRange range);

private:
    // Splits the segment holding time so that a segment starts exactly there.
    void splitAt(MediaTime time);
    void dropTrailingEmptySegments();

    int32_t m_trackID;
    MediaType m_mediaType;
    std::vector<CompositionTrackSegment> m_segments;
    std::optional<Size> m_naturalSize;
    float m_nominalFrameRate { 0 };
    // Format of the first source, copied into readable copies (channel counts, sizes).
    std::vector<FormatDescription> m_formatDescriptions;

    friend class MutableComposition;
};

} // namespace tov
