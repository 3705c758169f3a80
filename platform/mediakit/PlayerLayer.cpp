/*
 * Places and paints a player's current picture. Setting a player registers an image observer whose
 * callback marks the layer for redraw; drawing then asks videoRect for the target, which combines
 * the picture's size, the gravity and the layer's bounds. The observation token identifies this
 * layer's registration, so the old player must be told to drop it before either the player or the
 * token is replaced.
 */
#include "platform/mediakit/PlayerLayer.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace tov {

std::shared_ptr<PlayerLayer> PlayerLayer::create() { return std::shared_ptr<PlayerLayer>(new PlayerLayer()); }

std::shared_ptr<PlayerLayer> PlayerLayer::layerWithPlayer(std::shared_ptr<Player> player)
{
    auto layer = create();
    layer->setPlayer(std::move(player));
    return layer;
}

PlayerLayer::~PlayerLayer()
{
    if (m_player && m_observation)
        m_player->removeImageObserver(m_observation.get());
}

void PlayerLayer::setPlayer(std::shared_ptr<Player> player)
{
    if (player == m_player)
        return;
    if (m_player && m_observation)
        m_player->removeImageObserver(m_observation.get());
    m_player = std::move(player);
    m_observation = std::make_shared<int>(0);
    if (m_player) {
        // Captured weakly, since the layer owns the player and a strong capture in the player's
        // callback would keep both alive.
        std::weak_ptr<Layer> weakSelf = weak_from_this();
        m_player->addImageObserver(m_observation, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->setNeedsDisplay();
        });
    }
    setNeedsDisplay();
}

void PlayerLayer::setVideoGravity(VideoGravity gravity)
{
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    setNeedsDisplay();
}

Rect PlayerLayer::rectForGravity(VideoGravity gravity, Size content, const Rect& bounds)
{
    // Leaving here for an unknown size also keeps zero out of the divisors below.
    if (content.width <= 0 || content.height <= 0 || bounds.size.width <= 0 || bounds.size.height <= 0)
        return {};
    if (gravity == VideoGravity::Resize)
        return bounds;
    double sx = bounds.size.width / content.width;
    double sy = bounds.size.height / content.height;
    // The smaller ratio fits, the larger fills. For 200x100 in 100x100 the ratios are 0.5 and 1:
    // fitting gives 100x50 at y 25, filling gives 200x100 at x -50.
    double scale = gravity == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    Size size { content.width * scale, content.height * scale };
    return { { bounds.origin.x + (bounds.size.width - size.width) / 2, bounds.origin.y + (bounds.size.height - size.height) / 2 }, size };
}

Rect PlayerLayer::videoRect() const
{
    if (!m_player)
        return {};
    Size content;
    if (const auto& item = m_player->currentItem())
        content = item->presentationSize();
    // An item that reports no size yet falls back to the size of the picture itself.
    if ((content.width <= 0 || content.height <= 0) && m_player->currentImage())
        content = m_player->currentImage()->size();
    return rectForGravity(m_gravity, content, bounds());
}

void PlayerLayer::drawInContext(GraphicsContext& context)
{
    if (!m_player || !m_player->currentImage())
        return;
    Rect rect = videoRect();
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // A filling picture reaches outside the bounds and is cut here; save and restore keep the clip
    // from later drawing.
    Rect clip = bounds();
    cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    cairo_clip(cr);
    m_player->currentImage()->drawInRect(cr, rect);
    cairo_restore(cr);
}

} // namespace tov
