#pragma once

// What the editing engine adds to the platform's player item: whether an item is
// ready with a usable duration, the synchronized layer that carries a composition's
// overlay, and muting of its audio tracks. Free functions on the item; main thread,
// as player items are.

#include "platform/media/PlayerItem.h"
#include "platform/mediakit/SynchronizedLayer.h"

#include <memory>

namespace ZKPlayerItemAdditions {

// Ready to play and a duration whose valid flag is set (an infinite one counts);
// false while loading and after a failed load.
bool hasCompressVideoValidDuration(const tov::PlayerItem& item);
// Every audio track gets enabled = !mute; other tracks are left alone. The picture
// plays on either way.
void muteCompressVideoAudioTracks(tov::PlayerItem& item, bool mute);

// The item's synchronized layer, or null. It belongs to the item: it lives as long as
// the item does (or until replaced), and a second set replaces the first; null
// removes it.
std::shared_ptr<tov::SynchronizedLayer> syncLayer(const tov::PlayerItem& item);
void setSyncLayer(tov::PlayerItem& item, std::shared_ptr<tov::SynchronizedLayer> layer);

} // namespace ZKPlayerItemAdditions
