#pragma once

// A layer that shows a player's current picture, upright, placed in its bounds by
// the video gravity: fitted (aspect kept, bars around), filled (aspect kept, the
// overflow clipped) or stretched. videoRect is where the picture goes; it is ready
// for display once the player has shown a first picture. The layer redraws itself
// each time the player shows a new picture.
// Main thread only. The layer holds its player; the player only watches the layer
// weakly.

#include "platform/media/Player.h"
#include "platform/ui/Layer.h"

#include <memory>

namespace tov {

enum class VideoGravity {
    ResizeAspect,
    ResizeAspectFill,
    Resize,
};

class PlayerLayer : public Layer {
public:
    static std::shared_ptr<PlayerLayer> create();
    static std::shared_ptr<PlayerLayer> layerWithPlayer(std::shared_ptr<Player> player);
    ~PlayerLayer() override;
    std::string className() const override { return "PlayerLayer"; }

    const std::shared_ptr<Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<Player> player);
    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity);

    // The rect the picture occupies in the layer's bounds (it may reach outside
    // them when filling); empty until the size of the video is known.
    Rect videoRect() const;
    bool isReadyForDisplay() const { return m_player && m_player->currentImage(); }

    void drawInContext(GraphicsContext& context) override;

    // The placement rule alone: a picture of size content in bounds.
    static Rect rectForGravity(VideoGravity gravity, Size content, const Rect& bounds);

private:
    PlayerLayer() = default;

    std::shared_ptr<Player> m_player;
    VideoGravity m_gravity { VideoGravity::ResizeAspect };
    // The owner of this layer's picture observation at its player.
    std::shared_ptr<int> m_observation;
};

} // namespace tov
