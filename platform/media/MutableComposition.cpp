/*
 * Keeps the list of editable tracks, hands out their ids and answers questions over them all. The
 * tracks edit their own segments; a change to the whole composition is passed to each in turn.
 * copy() builds a separate asset track from each editable one, so what readers hold does not
 * change with later edits.
 */
#include "platform/media/MutableComposition.h"

#include <algorithm>

namespace tov {

std::shared_ptr<MutableComposition> MutableComposition::create() { return std::shared_ptr<MutableComposition>(new MutableComposition()); }

std::shared_ptr<MutableCompositionTrack> MutableComposition::addMutableTrackWithMediaType(MediaType type, int32_t trackID)
{
    if (trackID < 0 || (trackID != 0 && trackWithTrackID(trackID)))
        return nullptr;
    // A free id is one past the highest in use, starting from 1: with tracks 2 and 5 the next is
    // 6. Gaps are not filled.
    if (trackID == 0) {
        trackID = 1;
        for (const auto& track : m_tracks)
            trackID = std::max(trackID, track->trackID() + 1);
    }
    auto track = std::make_shared<MutableCompositionTrack>(trackID, type);
    m_tracks.push_back(track);
    return track;
}

void MutableComposition::removeTrack(const std::shared_ptr<MutableCompositionTrack>& track) { std::erase(m_tracks, track); }

std::vector<std::shared_ptr<MutableCompositionTrack>> MutableComposition::tracksWithMediaType(MediaType type) const
{
    std::vector<std::shared_ptr<MutableCompositionTrack>> result;
    for (const auto& track : m_tracks) {
        if (track->mediaType() == type)
            result.push_back(track);
    }
    return result;
}

std::shared_ptr<MutableCompositionTrack> MutableComposition::trackWithTrackID(int32_t trackID) const
{
    for (const auto& track : m_tracks) {
        if (track->trackID() == trackID)
            return track;
    }
    return nullptr;
}

MediaTime MutableComposition::duration() const
{
    MediaTime end = MediaTime::zero();
    for (const auto& track : m_tracks)
        end = MediaTime::maximum(end, track->timeRange().end());
    return end;
}

// Each track checks the same range and duration before it changes anything, so bad arguments fail
// at the first track with none altered. A track that ends at or before the range's start succeeds
// unchanged.
ErrorOr<void> MutableComposition::scaleTimeRangeToDuration(TimeRange range, MediaTime duration)
{
    for (const auto& track : m_tracks)
        TRY(track->scaleTimeRangeToDuration(range, duration));
    return {};
}

std::shared_ptr<Asset> MutableComposition::copy() const
{
    std::vector<std::shared_ptr<AssetTrack>> tracks;
    for (const auto& source : m_tracks) {
        auto track = std::make_shared<AssetTrack>();
        track->trackID = source->trackID();
        track->mediaType = source->mediaType();
        // A composition track has no stream of a file.
        track->streamIndex = -1;
        track->timeRange = source->timeRange();
        track->naturalSize = source->naturalSize();
        track->preferredTransform = source->preferredTransform;
        track->nominalFrameRate = source->nominalFrameRate();
        // Read from the private member, as a friend; the track has no accessor for it.
        track->formatDescriptions = source->m_formatDescriptions;
        track->segments = source->segments();
        tracks.push_back(std::move(track));
    }
    return Asset::createComposition(std::move(tracks));
}

} // namespace tov
