#pragma once

// Private to platform/media. The decode thread of one player: reads the item's file,
// decodes its first video and audio streams, turns pictures into drawable images and
// hands them over through a small bounded queue, and writes the sound into the
// player's audio stream. Packets wait in per-stream lists so that audio and video
// never block each other however the file interleaves them. Seeks come from the
// main thread with a generation number; everything decoded for an older generation
// is dropped. The thread is started by start() and joined by the destructor; the
// other methods are thread-safe.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/AudioStream.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/ffmpeg/ProbedStreams.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tov::ff {

class PlaybackDecoder {
public:
    struct Config {
        std::string path;
        // What the asset's probe found about the file, so that opening it probes
        // nothing again (null: the file is probed).
        std::shared_ptr<const ProbedStreams> probedStreams;
        // A composition plays through the reader's compositor and mix instead of a
        // file's streams (path and stream indexes are then unused, except that a
        // stream index of -1 still means "none").
        std::shared_ptr<Asset> composition;
        std::optional<VideoComposition> videoComposition;
        std::optional<AudioMix> audioMix;
        // Stream indexes in the file; -1 for none.
        int videoStream { -1 };
        int audioStream { -1 };
        std::shared_ptr<AudioStream> audio;
        // Pictures are drawn upright with this orientation (the track's preferred transform).
        ImageOrientation orientation { ImageOrientation::Up };
        // Called on the decode thread whenever something new is ready (a picture, sound,
        // an end); must be cheap and must not call back into the decoder.
        std::function<void()> wake;
    };
    struct Frame {
        std::shared_ptr<Image> image;
        double time { 0 };
        double duration { 0 };
        uint64_t generation { 0 };
    };

    explicit PlaybackDecoder(Config config);
    ~PlaybackDecoder();
    PlaybackDecoder(const PlaybackDecoder&) = delete;
    PlaybackDecoder& operator=(const PlaybackDecoder&) = delete;

    // Drops what is queued and restarts at seconds: exactly there (zero tolerances)
    // or at the nearest key frame within the tolerances (seconds, may be infinite).
    void seek(double seconds, double toleranceBefore, double toleranceAfter, uint64_t generation);

    // The oldest queued picture of the current generation, if any.
    std::optional<Frame> front() const;
    void popFront();
    size_t queuedFrames() const;
    // Playing, the decoder keeps several pictures ready; paused, one (it starts paused).
    void setPlaying(bool playing);
    // Every picture of the current generation has been decoded (end of stream).
    bool videoEnded() const;
    // A decoding failure, if one stopped the thread.
    std::optional<Error> failure() const;
    // Whether the thread has opened a decoder for the pictures (never with a video
    // stream of -1), and how many pictures it has decoded.
    bool hasVideoDecoder() const { return m_hasVideoDecoder.load(); }
    int64_t decodedPictures() const { return m_decodedPictures.load(); }

private:
    struct SeekRequest {
        double seconds;
        double before;
        double after;
        uint64_t generation;
    };
    // One run of the decode thread: the open file, its decoders and what the steps
    // carry from one turn of the loop to the next (PlaybackDecoder.cpp).
    class Run;
    // The same over a composition: one reader through the compositor and the mix,
    // opened again at each seek.
    class CompositionRun;

    void run(std::stop_token stop);
    // The loop: apply a requested seek, then one step each of video, sound and
    // demuxing; sleep when none of them could do anything.
    ErrorOr<void> decodeLoop(std::stop_token stop);
    // The same loop over a composition.
    ErrorOr<void> compositionLoop(std::stop_token stop);
    // The seek asked for since the last call, if any.
    std::optional<SeekRequest> takeSeek();
    // Waits a moment on the decode thread: short while work may come back, longer
    // when everything has ended; a seek or a stop ends the wait at once.
    void idle(std::stop_token stop, bool finished);
    // Waits on the decode thread until the queue is not full or a seek is asked for;
    // false when the frame is no longer wanted (stop, seek, older generation).
    bool pushFrame(Frame frame, std::stop_token stop);
    // The pictures kept ready now (guarded by m_mutex), and whether they are there.
    size_t capacity() const;
    bool queueIsFull() const;

    const Config m_config;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Frame> m_frames;
    uint64_t m_generation { 0 };
    bool m_videoEnded { false };
    bool m_playing { false };
    std::optional<SeekRequest> m_seek;
    std::optional<Error> m_failure;
    std::atomic<bool> m_hasVideoDecoder { false };
    std::atomic<int64_t> m_decodedPictures { 0 };

    std::jthread m_thread;
};

} // namespace tov::ff
