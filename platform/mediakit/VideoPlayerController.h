#pragma once

// The ready-made video player component: a manager's picture inside a container
// view, a replaceable control view over it that hears taps, pinches and playback
// events, and the settings screens use: pause when the application resigns active,
// orientation rotation (bookkeeping only: screens do not turn here), the asset URL
// (setting it loads and, with shouldAutoPlay, plays) and the disappeared flag (a
// playing video pauses while the screen is away and resumes when it is back).
// Handlers run on the main thread and may be empty.
// Main thread only. The owning screen holds the controller; the controller holds its
// manager and control view; the container view is held weakly.

#include "platform/foundation/NotificationCenter.h"
#include "platform/mediakit/VideoPlayerControlView.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"

#include <functional>
#include <memory>
#include <string>

namespace tov {

class VideoPlayerController : public std::enable_shared_from_this<VideoPlayerController> {
public:
    static std::shared_ptr<VideoPlayerController> create(std::shared_ptr<VideoPlayerManager> manager, const std::shared_ptr<View>& containerView);
    ~VideoPlayerController();

    const std::shared_ptr<VideoPlayerManager>& currentPlayerManager() const { return m_manager; }
    std::shared_ptr<View> containerView() const { return m_container.lock(); }

    const std::shared_ptr<VideoPlayerControlView>& controlView() const { return m_controlView; }
    void setControlView(std::shared_ptr<VideoPlayerControlView> view);

    bool pauseWhenAppResignActive { true };
    bool allowOrentitaionRotation { true };
    bool shouldAutoPlay() const { return m_manager->shouldAutoPlay; }
    void setShouldAutoPlay(bool autoPlay) { m_manager->shouldAutoPlay = autoPlay; }

    const std::string& assetURL() const { return m_manager->assetURL(); }
    void setAssetURL(const std::string& url);

    bool viewControllerDisappear() const { return m_disappeared; }
    void setViewControllerDisappear(bool disappeared);

    // The component's events (the manager itself is handed over, as screens expect).
    std::function<void(const std::shared_ptr<VideoPlayerManager>&)> playerDidToEnd;
    std::function<void(const std::shared_ptr<VideoPlayerManager>&, const std::string& url)> playerReadyToPlay;
    std::function<void(const std::shared_ptr<VideoPlayerManager>&, const std::string& url)> playerPrepareToPlay;
    std::function<void(const std::shared_ptr<VideoPlayerManager>&, const Error&)> playerPlayFailed;
    std::function<void(const std::shared_ptr<VideoPlayerManager>&, VideoPlayerPlaybackState)> playerPlayStateChanged;
    std::function<void(const std::shared_ptr<VideoPlayerManager>&, uint32_t loadState)> playerLoadStateChanged;

private:
    VideoPlayerController() = default;
    void install(const std::shared_ptr<View>& container);
    void wireManager();
    void layoutViews();
    // A manager event passed on while the controller lives: first to the control view,
    // then to the screen's handler (when set), which also gets the manager.
    template <typename... Args>
    auto relay(void (VideoPlayerControlView::*toControlView)(Args...),
        std::function<void(const std::shared_ptr<VideoPlayerManager>&, Args...)> VideoPlayerController::*handler)
    {
        std::weak_ptr<VideoPlayerController> weakSelf = weak_from_this();
        return [weakSelf, toControlView, handler](Args... args) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (self->m_controlView)
                (self->m_controlView.get()->*toControlView)(args...);
            if (const auto& forward = self.get()->*handler)
                forward(self->m_manager, args...);
        };
    }

    std::shared_ptr<VideoPlayerManager> m_manager;
    std::weak_ptr<View> m_container;
    std::shared_ptr<VideoPlayerControlView> m_controlView;
    bool m_disappeared { false };
    bool m_pausedByDisappearing { false };
    uint64_t m_frameObserver { 0 };
    ObserverToken m_resignObservation;
    // Keeps the picture's gestures off the control view's own buttons and sliders.
    std::shared_ptr<GestureRecognizerDelegate> m_touchFilter;
};

} // namespace tov
