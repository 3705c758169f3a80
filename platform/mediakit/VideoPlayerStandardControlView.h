#pragma once

// The component's standard control view: a play/pause button (the toolkit's glyphs,
// no text) in the middle, and at the bottom the elapsed time, a progress slider that
// seeks and the total time.
// A single tap shows or hides the controls, a double tap plays or pauses; shown
// controls hide by themselves after autoHiddenTimeInterval seconds of playback. With
// fastViewAnimated they fade over autoFadeTimeInterval, otherwise they switch at once.
// Main thread only; held by the controller's container view.

#include "platform/foundation/Timer.h"
#include "platform/mediakit/VideoPlayerControlView.h"

#include <memory>

namespace tov {

class Button;
class Label;
class Slider;

class VideoPlayerStandardControlView : public VideoPlayerControlView {
public:
    static std::shared_ptr<VideoPlayerStandardControlView> create(const Rect& frame = {});
    std::string className() const override { return "VideoPlayerStandardControlView"; }

    double autoHiddenTimeInterval { 2.5 };
    double autoFadeTimeInterval { 0.25 };
    bool fastViewAnimated { false };
    bool isShowing() const { return m_showing; }
    const std::shared_ptr<Button>& playButton() const { return m_playButton; }

    void gestureSingleTapped() override;
    void gestureDoubleTapped() override;
    void videoPlayerPlayStateChanged(VideoPlayerPlaybackState state) override;
    void videoPlayerCurrentTimeTotalTime(double current, double total) override;
    void showControlView() override;
    void hideControlView() override;
    void resetControlView() override;

    void layoutSubviews() override;

protected:
    friend class View;
    VideoPlayerStandardControlView();

private:
    void build();
    void setControlsAlpha(double alpha, bool animated);
    void scheduleAutoHide();
    // The play button and a double tap: pause what plays, play what does not.
    void togglePlayback();
    std::shared_ptr<VideoPlayerManager> manager() const;

    bool m_built { false };
    bool m_showing { true };
    std::shared_ptr<Button> m_playButton;
    std::shared_ptr<View> m_bottomBar;
    std::shared_ptr<Label> m_currentLabel;
    std::shared_ptr<Label> m_totalLabel;
    std::shared_ptr<Slider> m_slider;
    std::shared_ptr<Timer> m_hideTimer;
};

} // namespace tov
