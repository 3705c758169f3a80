#pragma once

// What a player plays: an asset, loaded asynchronously when the item is made, with
// its status (unknown until the asset has loaded, then ready to play or failed),
// duration (indefinite until ready), upright presentation size and the error of a
// failed load. When its player reaches the end it posts
// kPlayerItemDidPlayToEndTimeNotification (object: the item) on the main thread.
// Main thread only (the load hops back to it); key-value observable for "status".
// Held by its player and by whoever made it; an item plays in one player at a time.

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/KeyValueObservable.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PlayerItemTrack.h"
#include "platform/media/VideoComposition.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

class Player;

inline constexpr const char* kPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* kPlayerItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";

enum class PlayerItemStatus {
    Unknown = 0,
    ReadyToPlay = 1,
    Failed = 2,
};

class PlayerItem : public KeyValueObservable, public std::enable_shared_from_this<PlayerItem> {
public:
    static std::shared_ptr<PlayerItem> create(std::shared_ptr<Asset> asset);
    static std::shared_ptr<PlayerItem> createWithURL(const std::string& url);

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    // How the item's pictures and sound are put together (a composition's usually
    // come with both); set before the item plays.
    std::optional<VideoComposition> videoComposition;
    std::optional<AudioMix> audioMix;
    PlayerItemStatus status() const { return m_status; }
    const std::optional<Error>& error() const { return m_error; }
    MediaTime duration() const { return m_status == PlayerItemStatus::ReadyToPlay ? m_duration : MediaTime::indefinite(); }
    // The upright size of the video (the track's preferred transform applied); zero
    // until ready and for sound only.
    Size presentationSize() const { return m_presentationSize; }
    // The video track's preferred transform (identity without video).
    const AffineTransform& preferredTransform() const { return m_transform; }
    bool hasVideo() const { return m_videoStream >= 0; }
    bool hasAudio() const { return m_audioStream >= 0; }
    // One per asset track once the item is ready (empty before).
    const std::vector<std::shared_ptr<PlayerItemTrack>>& tracks() const { return m_tracks; }
    // False when every audio track is disabled: the sound is not heard.
    bool isAudioEnabled() const;
    // False when every video track is disabled: the pictures are not decoded.
    bool isVideoEnabled() const;

    // The time of the player playing the item (the start time otherwise).
    MediaTime currentTime() const;
    // Seeks the player playing the item (exactly); without a player the item starts there.
    void seekToTime(MediaTime time, std::function<void(bool finished)> completion = {});

    // Pictures shown and pictures skipped because they came too late, since the item
    // started playing.
    int64_t numberOfPresentedVideoFrames() const { return m_presentedFrames; }
    int64_t numberOfDroppedVideoFrames() const { return m_droppedFrames; }

private:
    friend class Player;
    friend class PlayerItemTrack;
    void trackEnabledDidChange();
    explicit PlayerItem(std::shared_ptr<Asset> asset);
    void startLoading();
    void didLoad();

    const std::shared_ptr<Asset> m_asset;
    // Main thread only.
    PlayerItemStatus m_status { PlayerItemStatus::Unknown };
    std::optional<Error> m_error;
    MediaTime m_duration { MediaTime::indefinite() };
    Size m_presentationSize;
    AffineTransform m_transform;
    int m_videoStream { -1 };
    int m_audioStream { -1 };
    std::vector<std::shared_ptr<PlayerItemTrack>> m_tracks;
    std::weak_ptr<Player> m_player;
    MediaTime m_startTime { MediaTime::zero() };
    int64_t m_presentedFrames { 0 };
    int64_t m_droppedFrames { 0 };
};

} // namespace tov
