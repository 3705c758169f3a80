/*
 * Checks whether a player item is ready with a valid duration and switches its audio tracks,
 * working on the passed item without keeping state.
 */
#include "editing/engine/ZKPlayerItemAdditions.h"

namespace ZKPlayerItemAdditions {

bool hasCompressVideoValidDuration(const tov::PlayerItem& item)
{
    return item.status() == tov::PlayerItemStatus::ReadyToPlay && item.duration().isValid();
}

void muteCompressVideoAudioTracks(tov::PlayerItem& item, bool mute)
{
    for (const auto& track : item.tracks()) {
        if (track->assetTrack()->mediaType == tov::MediaType::Audio)
            track->setEnabled(!mute);
    }
}

} // namespace ZKPlayerItemAdditions
