#pragma once

// A layer whose sublayers' media animations follow a player item's time: they stand
// still while the item is paused, run while it plays and jump with its seeks, as if
// the item's timeline were their clock. Put over the item's player layer to show
// overlays in step with the video. Main thread only; the layer watches its item
// weakly, so it never keeps an item alive.

#include "platform/media/PlayerItem.h"
#include "platform/ui/Layer.h"

#include <memory>

namespace tov {

class SynchronizedLayer : public Layer {
public:
    static std::shared_ptr<SynchronizedLayer> synchronizedLayerWithPlayerItem(const std::shared_ptr<PlayerItem>& item);
    std::string className() const override { return "SynchronizedLayer"; }

    std::shared_ptr<PlayerItem> playerItem() const { return m_playerItem.lock(); }
    void setPlayerItem(const std::shared_ptr<PlayerItem>& item);

    // The item's current time in seconds; none without an item (models show).
    std::optional<double> mediaTime() const override;

private:
    SynchronizedLayer() = default;

    std::weak_ptr<PlayerItem> m_playerItem;
};

} // namespace tov
