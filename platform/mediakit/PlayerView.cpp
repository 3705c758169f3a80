/*
 * Builds the view on a PlayerLayer, which playerLayer()'s unchecked static cast relies on.
 */
#include "platform/mediakit/PlayerView.h"

namespace tov {

PlayerView::PlayerView()
    : View(PlayerLayer::create())
{
}

std::shared_ptr<PlayerView> PlayerView::create(const Rect& frame) { return View::make<PlayerView>(frame); }

} // namespace tov
