#pragma once

// The replaceable control view of the video player component: a view laid over the
// picture that hears the component's events through these methods, each doing
// nothing unless a subclass overrides it. The controller it is given to sets
// player (weakly) and sizes the view to the picture.
// Main thread only; held by the controller's container view like any subview.

#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/ui/View.h"

#include <memory>

namespace tov {

class VideoPlayerController;

class VideoPlayerControlView : public View {
public:
    static std::shared_ptr<VideoPlayerControlView> create(const Rect& frame = {});
    std::string className() const override { return "VideoPlayerControlView"; }

    // The controller showing this view (set by it).
    std::weak_ptr<VideoPlayerController> player;

    // Gestures on the picture.
    virtual void gestureSingleTapped() { }
    virtual void gestureDoubleTapped() { }
    // scale: the pinch's cumulative scale when it ends.
    virtual void gesturePinched(double) { }

    // Playback events.
    virtual void videoPlayerPrepareToPlay(const std::string&) { }
    virtual void videoPlayerReadyToPlay(const std::string&) { }
    virtual void videoPlayerPlayStateChanged(VideoPlayerPlaybackState) { }
    virtual void videoPlayerLoadStateChanged(uint32_t) { }
    virtual void videoPlayerCurrentTimeTotalTime(double, double) { }
    virtual void videoPlayerDidToEnd() { }
    virtual void videoPlayerPlayFailed(const Error&) { }

    // Showing and hiding the controls, and the state for a new asset.
    virtual void showControlView() { }
    virtual void hideControlView() { }
    virtual void resetControlView() { }

protected:
    friend class View;
    VideoPlayerControlView() = default;
};

} // namespace tov
