#pragma once

// A preview page's video or audio: the media layer's player component (its picture
// fitted on black, the stock control view with play/pause, the elapsed and total time
// and a seeking slider). Nothing plays until the page says so; the page pauses it
// when it leaves the screen and stops it when the preview goes away.
// Main thread only; the page holds it, it holds the player controller.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace tov {

class VideoPlayerController;

class PreviewMediaView : public View {
public:
    static std::shared_ptr<PreviewMediaView> create(const std::string& path, const Rect& frame = {});
    ~PreviewMediaView() override;
    std::string className() const override { return "PreviewMediaView"; }

    const std::shared_ptr<VideoPlayerController>& player() const { return m_player; }
    void play();
    void pause();
    // Lets the item go; the view cannot play afterwards.
    void stop();
    bool isPlaying() const;
    // Seconds played.
    double currentTime() const;

protected:
    friend class View;
    PreviewMediaView() = default;

private:
    std::shared_ptr<VideoPlayerController> m_player;
};

} // namespace tov
