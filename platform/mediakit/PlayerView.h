#pragma once

// A view backed by a player layer, for screens that lay out a player like any other
// view. Main thread only; held by its superview like every view.

#include "platform/mediakit/PlayerLayer.h"
#include "platform/ui/View.h"

#include <memory>

namespace tov {

class PlayerView : public View {
public:
    static std::shared_ptr<PlayerView> create(const Rect& frame = {});
    std::string className() const override { return "PlayerView"; }

    std::shared_ptr<PlayerLayer> playerLayer() const { return std::static_pointer_cast<PlayerLayer>(layer()); }
    const std::shared_ptr<Player>& player() const { return playerLayer()->player(); }
    void setPlayer(std::shared_ptr<Player> player) { playerLayer()->setPlayer(std::move(player)); }

protected:
    friend class View;
    PlayerView();
};

} // namespace tov
