#pragma once

// One track of a player item: the asset track it plays and whether it is enabled. A
// disabled audio track is not heard (the picture plays on, the sound still keeps the
// clock); once every video track is disabled the pictures are neither decoded nor
// shown (the sound plays on alone). Made by the item when its asset has loaded, one
// per asset track in file order. Main thread only.

#include "platform/media/AssetTrack.h"

#include <memory>

namespace tov {

class PlayerItem;

class PlayerItemTrack {
public:
    PlayerItemTrack(std::shared_ptr<AssetTrack> assetTrack, std::weak_ptr<PlayerItem> item);

    const std::shared_ptr<AssetTrack>& assetTrack() const { return m_assetTrack; }
    bool isEnabled() const { return m_enabled; }
    // Takes effect at once in the player playing the item.
    void setEnabled(bool enabled);

private:
    const std::shared_ptr<AssetTrack> m_assetTrack;
    const std::weak_ptr<PlayerItem> m_item;
    bool m_enabled { true };
};

} // namespace tov
