#pragma once

// The player component as the editing screens embed it: the ready-made controls
// (fast view animated, hidden after 5 s, fading in 0.5 s) over a player that pauses
// when the application resigns active, never rotates the screen, does not start by
// itself and, at the end, pauses and goes back to 0 s. Main thread only.

#include <memory>
#include <string>

namespace tov {
class VideoPlayerController;
class VideoPlayerStandardControlView;
class View;
}

namespace ZKEditEserVideoPlayer {

std::shared_ptr<tov::VideoPlayerStandardControlView> makeControlView();
// The player in container with controls, showing the file at url.
std::shared_ptr<tov::VideoPlayerController> makePlayer(const std::shared_ptr<tov::View>& container,
    const std::shared_ptr<tov::VideoPlayerStandardControlView>& controls, const std::string& url);

}
