/*
 * Computes a clip's upright size and splits its stretch into the parts under a transition and the
 * part between them. The ranges are derived on each call from timeRange and the two transitions,
 * so nothing has to be refreshed after an edit. A transition of type 0 is treated like a missing
 * one.
 */
#include "editing/engine/ZKVideoEsecItem.h"

#include "platform/media/VideoOrientation.h"

using namespace tov;

namespace {

bool counts(const std::shared_ptr<ZKVideoEsecTransition>& transition) { return transition && transition->type != 0; }

} // namespace

std::shared_ptr<ZKVideoEsecItem> ZKVideoEsecItem::videoItemWithURL(const std::string& url)
{
    return std::shared_ptr<ZKVideoEsecItem>(new ZKVideoEsecItem(url));
}

bool ZKVideoEsecItem::isKindOfMyClass(const ZKMediaEsecItem& other) const { return dynamic_cast<const ZKVideoEsecItem*>(&other); }

std::shared_ptr<AssetTrack> ZKVideoEsecItem::firstVideoTrack() const
{
    auto tracks = asset()->tracksWithMediaType(MediaType::Video);
    return tracks.empty() ? nullptr : tracks.front();
}

// A 1920x1080 track stored with a 90 or 270 degree turn reports 1080x1920.
Size ZKVideoEsecItem::naturalSize() const
{
    auto track = firstVideoTrack();
    if (!track)
        return {};
    Size size = track->naturalSize;
    const AffineTransform& t = track->preferredTransform;
    // A quarter turn whatever its translation; mirrored and half-turned pictures keep their size.
    auto degrees = VideoOrientation::quarterTurnDegrees(t);
    bool quarterTurn = degrees == 90 || degrees == 270;
    return quarterTurn ? Size { size.height, size.width } : size;
}

TimeRange ZKVideoEsecItem::startTransitionTimeRange() const
{
    if (counts(startTransition))
        return TimeRange::make(MediaTime::zero(), startTransition->duration);
    return TimeRange::make(MediaTime::zero(), MediaTime::zero());
}

// In a 10 s clip, a 2 s end transition covers 8 s to 10 s; without one the range is empty and sits
// at 10 s.
TimeRange ZKVideoEsecItem::endTransitionTimeRange() const
{
    if (counts(endTransition))
        return TimeRange::make(timeRange.duration - endTransition->duration, endTransition->duration);
    return TimeRange::make(timeRange.duration, MediaTime::zero());
}

// The start transition moves the beginning and shortens the length, the end transition only
// shortens it. A stretch from 5 s lasting 10 s, with 2 s and 3 s transitions, plays through from 7
// s for 5 s.
TimeRange ZKVideoEsecItem::playthroughTimeRange() const
{
    TimeRange range = timeRange;
    if (counts(startTransition)) {
        range.start = range.start + startTransition->duration;
        range.duration = range.duration - startTransitionTimeRange().duration;
    }
    if (counts(endTransition))
        range.duration = range.duration - endTransition->duration;
    return range;
}
