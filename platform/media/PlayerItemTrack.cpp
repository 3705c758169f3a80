/*
 * Switches one track of an item and reports real changes to the item, which passes them to its
 * player.
 */
#include "platform/media/PlayerItemTrack.h"

#include "platform/foundation/MainThread.h"
#include "platform/media/PlayerItem.h"

namespace tov {

PlayerItemTrack::PlayerItemTrack(std::shared_ptr<AssetTrack> assetTrack, std::weak_ptr<PlayerItem> item)
    : m_assetTrack(std::move(assetTrack))
    , m_item(std::move(item))
{
}

void PlayerItemTrack::setEnabled(bool enabled)
{
    TOV_ASSERT_MAIN_THREAD("PlayerItemTrack::setEnabled");
    if (m_enabled == enabled)
        return;
    // Stored before the item is told, so the new state is already in place.
    m_enabled = enabled;
    if (auto item = m_item.lock())
        item->trackEnabledDidChange();
}

} // namespace tov
