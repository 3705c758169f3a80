/*
 * Wraps a player controller in a page's view and passes play, pause and stop to its player
 * manager.
 */
#include "platform/services/PreviewMediaView.h"

#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerStandardControlView.h"

namespace tov {

std::shared_ptr<PreviewMediaView> PreviewMediaView::create(const std::string& path, const Rect& frame)
{
    auto view = View::make<PreviewMediaView>(frame);
    view->setBackgroundColor(Color::black());
    view->accessibilityIdentifier = "PreviewMedia";
    // The player takes the finished view as an argument, so it is made here and not in the
    // constructor; the other methods therefore check for null.
    view->m_player = VideoPlayerController::create(VideoPlayerManager::create(), view);
    view->m_player->setControlView(VideoPlayerStandardControlView::create());
    // Turned off before the file is set, so autoplay is already disabled when the asset arrives.
    view->m_player->setShouldAutoPlay(false);
    view->m_player->setAssetURL(path);
    return view;
}

PreviewMediaView::~PreviewMediaView()
{
    if (m_player)
        m_player->currentPlayerManager()->stop();
}

void PreviewMediaView::play()
{
    if (m_player)
        m_player->currentPlayerManager()->play();
}

void PreviewMediaView::pause()
{
    if (m_player)
        m_player->currentPlayerManager()->pause();
}

void PreviewMediaView::stop()
{
    if (m_player)
        m_player->currentPlayerManager()->stop();
}

bool PreviewMediaView::isPlaying() const
{
    return m_player && m_player->currentPlayerManager()->isPlaying();
}

double PreviewMediaView::currentTime() const
{
    return m_player ? m_player->currentPlayerManager()->currentTime() : 0;
}

} // namespace tov
