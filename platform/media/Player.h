#pragma once

// Plays one item: a decode thread per player fills a small queue of pictures and the
// player's audio stream; a main-loop tick (60 times a second while playing or
// seeking) reads the clock and shows the picture due. The clock is the sound
// actually played when the item has sound and plays at rate 1 (audio is the
// master), else the main loop's clock; both follow a virtual clock in tests. When a
// picture or sound is late the player waits (timeControlStatus Waiting) with its
// clock stopped, then goes on where it stopped.
// Main thread only. Whoever plays it holds the player; it holds its item. Periodic
// time observers are held until removed; layers watch the picture weakly.
//
// Re-entrancy: a time observer's or picture observer's block may pause, seek, add
// or remove observers (itself too); a removal takes effect at once, an observer
// added during a round is first called at the next one.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservable.h"
#include "platform/foundation/ObserverList.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PlayerItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

class AudioStream;
namespace ff {
class PlaybackDecoder;
}

enum class PlayerStatus {
    Unknown = 0,
    ReadyToPlay = 1,
    Failed = 2,
};

enum class PlayerTimeControlStatus {
    Paused = 0,
    WaitingToPlayAtSpecifiedRate = 1,
    Playing = 2,
};

enum class PlayerActionAtItemEnd {
    Advance = 0,
    Pause = 1,
    None = 2,
};

class Player : public KeyValueObservable, public std::enable_shared_from_this<Player> {
public:
    static std::shared_ptr<Player> create();
    static std::shared_ptr<Player> createWithPlayerItem(std::shared_ptr<PlayerItem> item);
    static std::shared_ptr<Player> createWithURL(const std::string& url);
    ~Player() override;

    const std::shared_ptr<PlayerItem>& currentItem() const { return m_item; }
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item);
    // The current item's status (unknown without one).
    PlayerStatus status() const;
    std::optional<Error> error() const;

    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    float rate() const { return m_rate; }
    void setRate(float rate);
    PlayerTimeControlStatus timeControlStatus() const { return m_timeControlStatus; }
    PlayerActionAtItemEnd actionAtItemEnd { PlayerActionAtItemEnd::Pause };

    MediaTime currentTime() const;
    // Near the time: the key frame nearest to it, wherever it is.
    void seekToTime(MediaTime time, std::function<void(bool finished)> completion = {});
    // Exact with zero tolerances; otherwise the nearest key frame within them, or the
    // exact picture when none lies there. completion(finished) runs on the main
    // thread once: true when the picture is there, false when a later seek or a new
    // item took its place.
    void seekToTimeToleranceBeforeToleranceAfter(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter,
        std::function<void(bool finished)> completion = {});

    float volume() const { return m_volume; }
    void setVolume(float volume);
    bool isMuted() const { return m_muted; }
    // Whether the current item's sound reaches the output now: it has sound, the
    // player is not muted and an audio track of the item is enabled.
    bool isAudible() const;
    void setMuted(bool muted);

    // block(current time) runs on queue every interval of playback, and whenever
    // the time jumps (a seek) or playback starts or stops. The main queue runs it
    // within the tick; other queues get it asynchronously.
    std::shared_ptr<void> addPeriodicTimeObserverForInterval(MediaTime interval, std::shared_ptr<DispatchQueue> queue, std::function<void(MediaTime)> block);
    void removeTimeObserver(const std::shared_ptr<void>& observer);

    // The picture on screen now, drawn upright with its orientation; null before the first.
    const std::shared_ptr<Image>& currentImage() const { return m_image; }
    // block runs (main thread) each time the picture changes, while owner lives.
    void addImageObserver(const std::shared_ptr<void>& owner, std::function<void()> block);
    void removeImageObserver(const void* owner);

    // What the decode thread does for the current item, for tests and benchmarks:
    // whether it has opened a decoder for the pictures (none while every video track
    // is disabled), and how many pictures it has decoded since the item became
    // current or its video tracks were switched.
    bool hasVideoDecoder() const;
    int64_t numberOfDecodedVideoFrames() const;

private:
    friend class PlayerItem;
    Player() = default;
    void itemDidLoad(const std::shared_ptr<PlayerItem>& item);
    void itemTrackEnabledDidChange(const std::shared_ptr<PlayerItem>& item);
    void startDecoding();
    void stopDecoding();
    void tick();
    void onTimer(Timer&) { tick(); }
    void scheduleTicks();
    void wakeFromDecoder();
    bool completePendingSeek(double now);
    bool canResume() const;
    bool audioIsMaster() const;
    void presentDueFrames(double time);
    void setTimeControlStatus(PlayerTimeControlStatus status);
    void anchor(double mediaTime, double now);
    void firePeriodicObservers(bool force);
    void reachedEnd();
    double durationSeconds() const;

    struct PeriodicObserver {
        double interval;
        std::shared_ptr<DispatchQueue> queue;
        std::function<void(MediaTime)> block;
        int64_t lastIndex { -1 };
        double lastFired { -1 };
        bool removed { false };
    };
    struct PendingSeek {
        double target;
        double before;
        double after;
        std::function<void(bool)> completion;
    };

    // Main thread only.
    std::shared_ptr<PlayerItem> m_item;
    std::unique_ptr<ff::PlaybackDecoder> m_decoder;
    // Whether the decoder was started with the item's pictures (it has video and a
    // video track is enabled).
    bool m_playsVideo { false };
    std::shared_ptr<AudioStream> m_audio;
    bool m_nullSink { true };
    float m_rate { 0 };
    float m_volume { 1 };
    bool m_muted { false };
    PlayerTimeControlStatus m_timeControlStatus { PlayerTimeControlStatus::Paused };
    bool m_waiting { false };
    double m_time { 0 };
    double m_anchorMedia { 0 };
    double m_anchorClock { 0 };
    double m_lastFrameTime { -1 };
    double m_lastFrameDuration { 0 };
    uint64_t m_generation { 0 };
    std::optional<PendingSeek> m_pendingSeek;
    bool m_endReached { false };
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Timer> m_timer;
    std::vector<std::shared_ptr<PeriodicObserver>> m_timeObservers;
    ObserverList<int> m_imageObservers;

    // Shared with the decode thread: set while a wake-up is on its way to the main loop.
    std::shared_ptr<std::atomic<bool>> m_wakePosted { std::make_shared<std::atomic<bool>>(false) };
};

} // namespace tov
