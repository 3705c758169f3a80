#pragma once

// The player manager of the ready-made video player component: one platform player
// and the view that shows it, with the component's play, load and scaling states.
// Setting an asset URL prepares a new item (load state Prepare, 1) and plays it when
// shouldAutoPlay says so; the item becoming ready sets load state Playable (4);
// while playing, a wait for data sets Stalled (8) and going on again PlaythroughOK
// (2). Handlers run on the main thread. Main thread only; held by its controller.

#include "platform/foundation/NotificationCenter.h"
#include "platform/mediakit/PlayerView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tov {

enum class VideoPlayerPlaybackState {
    Unknown = 0,
    Playing = 1,
    Paused = 2,
    Failed = 3,
    Stopped = 4,
};

enum VideoPlayerLoadState : uint32_t {
    VideoPlayerLoadStateUnknown = 0,
    VideoPlayerLoadStatePrepare = 1 << 0,
    VideoPlayerLoadStatePlaythroughOK = 1 << 1,
    VideoPlayerLoadStatePlayable = 1 << 2,
    VideoPlayerLoadStateStalled = 1 << 3,
};

enum class VideoPlayerScalingMode {
    None,
    AspectFit,
    AspectFill,
    Fill,
};

class VideoPlayerManager : public std::enable_shared_from_this<VideoPlayerManager> {
public:
    static std::shared_ptr<VideoPlayerManager> create();
    ~VideoPlayerManager();

    const std::shared_ptr<PlayerView>& view() const { return m_view; }
    const std::shared_ptr<Player>& player() const { return m_player; }
    std::shared_ptr<PlayerItem> playerItem() const { return m_player ? m_player->currentItem() : nullptr; }

    const std::string& assetURL() const { return m_assetURL; }
    // Stops what plays and prepares the new URL.
    void setAssetURL(const std::string& url);
    bool shouldAutoPlay { true };

    void play();
    void pause();
    // From the start, playing.
    void replay();
    // Stops and lets the item go.
    void stop();
    void seekToTime(double seconds, std::function<void(bool finished)> completion = {});
    bool isPlaying() const { return m_playState == VideoPlayerPlaybackState::Playing; }
    bool isPreparedToPlay() const { return m_loadState & VideoPlayerLoadStatePlayable; }

    VideoPlayerPlaybackState playState() const { return m_playState; }
    uint32_t loadState() const { return m_loadState; }
    VideoPlayerScalingMode scalingMode() const { return m_scalingMode; }
    void setScalingMode(VideoPlayerScalingMode mode);
    double currentTime() const;
    double totalTime() const;
    float volume() const;
    void setVolume(float volume);
    bool isMuted() const;
    void setMuted(bool muted);

    // The component's handlers (main thread; each may be empty).
    std::function<void(const std::string& url)> playerPrepareToPlay;
    std::function<void(const std::string& url)> playerReadyToPlay;
    std::function<void(VideoPlayerPlaybackState)> playerPlayStateChanged;
    std::function<void(uint32_t loadState)> playerLoadStateChanged;
    std::function<void(double current, double total)> playerPlayTimeChanged;
    std::function<void()> playerDidToEnd;
    std::function<void(const Error&)> playerPlayFailed;

private:
    VideoPlayerManager();
    void prepare();
    void release();
    void setPlayState(VideoPlayerPlaybackState state);
    void setLoadState(uint32_t state);
    void itemStatusChanged();
    void timeControlChanged();

    std::shared_ptr<PlayerView> m_view;
    std::shared_ptr<Player> m_player;
    std::string m_assetURL;
    VideoPlayerPlaybackState m_playState { VideoPlayerPlaybackState::Unknown };
    uint32_t m_loadState { VideoPlayerLoadStateUnknown };
    VideoPlayerScalingMode m_scalingMode { VideoPlayerScalingMode::AspectFit };
    float m_volume { 1 };
    bool m_muted { false };
    ObserverToken m_statusObservation;
    ObserverToken m_timeControlObservation;
    ObserverToken m_endObservation;
    std::shared_ptr<void> m_timeObserver;
};

} // namespace tov
