/*
 * Builds the embedded player in two steps: the caller makes the controls first, so it can keep and
 * adjust them, then passes them to makePlayer with the container view.
 */
#include "editing/screens/ZKEditEserVideoPlayer.h"

#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/mediakit/VideoPlayerStandardControlView.h"

namespace ZKEditEserVideoPlayer {

std::shared_ptr<tov::VideoPlayerStandardControlView> makeControlView()
{
    auto controls = tov::VideoPlayerStandardControlView::create();
    controls->fastViewAnimated = true;
    controls->autoHiddenTimeInterval = 5;
    controls->autoFadeTimeInterval = 0.5;
    return controls;
}

std::shared_ptr<tov::VideoPlayerController> makePlayer(const std::shared_ptr<tov::View>& container,
    const std::shared_ptr<tov::VideoPlayerStandardControlView>& controls, const std::string& url)
{
    auto player = tov::VideoPlayerController::create(tov::VideoPlayerManager::create(), container);
    player->setControlView(controls);
    player->pauseWhenAppResignActive = true;
    player->allowOrentitaionRotation = false;
    player->setShouldAutoPlay(false);
    // The manager comes in as an argument; capturing player here would make it own itself through
    // its callback. Pausing before the seek keeps playback from running on from 0.
    player->playerDidToEnd = [](const std::shared_ptr<tov::VideoPlayerManager>& manager) {
        manager->pause();
        manager->seekToTime(0);
    };
    // Set last, so that loading starts with controls, flags and end callback in place.
    player->setAssetURL(url);
    return player;
}

}
