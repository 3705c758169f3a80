/*
 * Edits a list of segments kept in order of time and laid end to end from 0. Inserting, scaling
 * and removing check their arguments first, then cut segments at the edges of the edit with
 * splitAt(), so that the steps after it move, stretch or drop whole segments only. Segments that
 * merely shift keep their source ranges. Time with nothing in it is held as empty segments.
 */
#include "platform/media/MutableCompositionTrack.h"

#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"

#include <algorithm>

namespace tov {

namespace {

// Scaled times are kept at a timescale fine enough for any frame or sample grid in use.
constexpr int32_t kScaledTimescale = 90000 * 8;

// A factor of 1 returns the exact rational time; any other goes through seconds and is rounded to
// kScaledTimescale.
MediaTime scaled(MediaTime time, double factor)
{
    if (factor == 1.0)
        return time;
    return MediaTime::makeWithSeconds(time.seconds() * factor, kScaledTimescale);
}

bool isUsableRange(const TimeRange& range)
{
    return range.isValid() && range.start.isNumeric() && range.duration.isNumeric() && range.duration > MediaTime::zero();
}

} // namespace

MutableCompositionTrack::MutableCompositionTrack(int32_t trackID, MediaType mediaType)
    : m_trackID(trackID)
    , m_mediaType(mediaType)
{
}

TimeRange MutableCompositionTrack::timeRange() const
{
    if (m_segments.empty())
        return TimeRange::zero();
    return TimeRange::fromTimeToTime(MediaTime::zero(), m_segments.back().targetRange.end());
}

// The comparison is strict, so a time on a boundary or past the last segment changes nothing, and
// at most one segment is cut. Cutting 0–10 at 4 leaves 0–4 and adds 4–10 right after it.
void MutableCompositionTrack::splitAt(MediaTime time)
{
    for (size_t i = 0; i < m_segments.size(); ++i) {
        CompositionTrackSegment& segment = m_segments[i];
        if (!(segment.targetRange.start < time && time < segment.targetRange.end()))
            continue;
        CompositionTrackSegment second = segment;
        // The source position is worked out before either range is narrowed, while the segment
        // still describes the whole stretch.
        MediaTime sourceSplit = segment.isEmpty() ? MediaTime::zero() : segment.sourceTimeForTargetTime(time);
        second.targetRange = TimeRange::fromTimeToTime(time, segment.targetRange.end());
        segment.targetRange = TimeRange::fromTimeToTime(segment.targetRange.start, time);
        if (!segment.isEmpty()) {
            second.sourceRange = TimeRange::fromTimeToTime(sourceSplit, segment.sourceRange.end());
            segment.sourceRange = TimeRange::fromTimeToTime(segment.sourceRange.start, sourceSplit);
        } else {
            second.sourceRange = second.targetRange;
            segment.sourceRange = segment.targetRange;
        }
        m_segments.insert(m_segments.begin() + std::ptrdiff_t(i) + 1, second);
        return;
    }
}

void MutableCompositionTrack::dropTrailingEmptySegments()
{
    while (!m_segments.empty() && m_segments.back().isEmpty())
        m_segments.pop_back();
}

ErrorOr<void> MutableCompositionTrack::insertTimeRangeOfTrackAtTime(TimeRange range, const std::shared_ptr<AssetTrack>& track, MediaTime time)
{
    if (!track || track->mediaType != m_mediaType)
        return makeMediaError(kMediaErrorOperationNotAllowed, "Only a track of the composition track's media type can be inserted");
    if (!isUsableRange(range) || range.start < MediaTime::zero())
        return makeMediaError(kMediaErrorOperationNotAllowed, "The inserted time range is invalid or empty: " + range.toString());
    if (!time.isNumeric() || time < MediaTime::zero())
        return makeMediaError(kMediaErrorOperationNotAllowed, "The insert time is invalid or negative: " + time.toString());
    auto asset = track->asset.lock();
    // While the asset is alive its duration is the limit; once it is gone the track's own range
    // has to serve.
    MediaTime sourceEnd = asset ? asset->duration() : track->timeRange.end();
    if (!sourceEnd.isNumeric() || range.start >= sourceEnd)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The inserted time range starts at or past the end of its source: " + range.toString());
    if (range.end() > sourceEnd)
        range = TimeRange::fromTimeToTime(range.start, sourceEnd);

    MediaTime end = timeRange().end();
    if (time > end) {
        CompositionTrackSegment gap;
        gap.targetRange = TimeRange::fromTimeToTime(end, time);
        gap.sourceRange = gap.targetRange;
        m_segments.push_back(gap);
    } else {
        splitAt(time);
    }
    // The new segment goes before the first one starting at or after the insert time, or at the
    // list's end. Inserting 3 s at 4 into 0–4 and 4–10 moves the second to 7–13 and puts the new
    // one at 4–7.
    auto at = std::find_if(m_segments.begin(), m_segments.end(), [&](const auto& s) { return s.targetRange.start >= time; });
    for (auto it = at; it != m_segments.end(); ++it)
        it->targetRange.start = it->targetRange.start + range.duration;
    CompositionTrackSegment segment { track, asset, range, TimeRange::make(time, range.duration) };
    m_segments.insert(at, segment);

    // True when this is the only non-empty segment, so also after earlier ones were all removed.
    // Then the frame rate and formats are taken anew, but a natural size already held stays.
    bool first = std::count_if(m_segments.begin(), m_segments.end(), [](const auto& s) { return !s.isEmpty(); }) == 1;
    if (first) {
        if (!m_naturalSize)
            m_naturalSize = track->naturalSize;
        m_nominalFrameRate = track->nominalFrameRate;
        m_formatDescriptions = track->formatDescriptions;
    }
    return {};
}

ErrorOr<void> MutableCompositionTrack::scaleTimeRangeToDuration(TimeRange range, MediaTime duration)
{
    if (!isUsableRange(range) || range.start < MediaTime::zero() || !duration.isNumeric() || duration <= MediaTime::zero())
        return makeMediaError(kMediaErrorOperationNotAllowed, "A time range can only be scaled from and to a positive duration");
    MediaTime end = timeRange().end();
    if (range.start >= end)
        return {};
    splitAt(range.start);
    splitAt(range.end());
    double factor = duration.seconds() / range.duration.seconds();
    MediaTime shift = duration - range.duration;
    // Scaling 2–6 to 2 s gives a factor of 0.5 and a shift of -2: a segment at 4–6 becomes 3–4,
    // and one starting at 6 starts at 4. Both ends are scaled as offsets from the range's start,
    // so neighbours inside it still meet. The source ranges stay, which is what changes the speed.
    for (auto& segment : m_segments) {
        if (segment.targetRange.start >= range.end()) {
            segment.targetRange.start = segment.targetRange.start + shift;
        } else if (segment.targetRange.start >= range.start) {
            MediaTime start = range.start + scaled(segment.targetRange.start - range.start, factor);
            MediaTime segmentEnd = range.start + scaled(segment.targetRange.end() - range.start, factor);
            segment.targetRange = TimeRange::fromTimeToTime(start, segmentEnd);
            if (segment.isEmpty())
                segment.sourceRange = segment.targetRange;
        }
    }
    return {};
}

ErrorOr<void> MutableCompositionTrack::removeTimeRange(TimeRange range)
{
    if (!isUsableRange(range) || range.start < MediaTime::zero())
        return makeMediaError(kMediaErrorOperationNotAllowed, "The removed time range is invalid or empty: " + range.toString());
    splitAt(range.start);
    splitAt(range.end());
    // After the cuts each segment lies wholly inside or outside the range. Removing 2–5 from 0–4
    // and 4–10 drops 2–4 and 4–5, and 5–10 becomes 2–7.
    std::erase_if(m_segments, [&](const auto& s) { return s.targetRange.start >= range.start && s.targetRange.end() <= range.end(); });
    for (auto& segment : m_segments) {
        if (segment.targetRange.start >= range.end())
            segment.targetRange.start = segment.targetRange.start - range.duration;
    }
    // A gap left at the tail would lengthen timeRange() with nothing in it.
    dropTrailingEmptySegments();
    return {};
}

} // namespace tov
