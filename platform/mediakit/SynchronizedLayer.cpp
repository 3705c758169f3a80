/*
 * Supplies a player item's time as the clock for the layer's media animations, reading it from the
 * item on each request.
 */
#include "platform/mediakit/SynchronizedLayer.h"

namespace tov {

std::shared_ptr<SynchronizedLayer> SynchronizedLayer::synchronizedLayerWithPlayerItem(const std::shared_ptr<PlayerItem>& item)
{
    auto layer = std::shared_ptr<SynchronizedLayer>(new SynchronizedLayer());
    layer->setPlayerItem(item);
    return layer;
}

void SynchronizedLayer::setPlayerItem(const std::shared_ptr<PlayerItem>& item)
{
    m_playerItem = item;
    noteChange();
}

std::optional<double> SynchronizedLayer::mediaTime() const
{
    auto item = m_playerItem.lock();
    if (!item)
        return std::nullopt;
    MediaTime time = item->currentTime();
    // An invalid or indefinite time has no meaningful seconds, so it counts as no media time.
    if (!time.isNumeric())
        return std::nullopt;
    return time.seconds();
}

} // namespace tov
