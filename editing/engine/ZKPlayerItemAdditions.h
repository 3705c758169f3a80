#pragma once

// What the editing engine adds to the platform's player item: whether an item is
// ready with a usable duration, and muting of its audio tracks. Free functions on the
// item; main thread, as player items are.

#include "platform/media/PlayerItem.h"

namespace ZKPlayerItemAdditions {

// Ready to play and a duration whose valid flag is set (an infinite one counts);
// false while loading and after a failed load.
bool hasCompressVideoValidDuration(const tov::PlayerItem& item);
// Every audio track gets enabled = !mute; other tracks are left alone. The picture
// plays on either way.
void muteCompressVideoAudioTracks(tov::PlayerItem& item, bool mute);

} // namespace ZKPlayerItemAdditions
