#pragma once

// One player's sound on its way to the audio output: a bounded buffer of
// interleaved float stereo at the output's rate, filled by the player's decode
// thread with times attached, and drained by the output (the SDL device's
// callback, or the null sink on the main thread). The time of the next sample to
// be heard is the player's clock when it plays with sound. Thread-safe: one
// producer, one consumer, any number of readers. Made by AudioOutput; held by the
// player and, while registered, by the output.

#include "platform/media/MediaTime.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <vector>

namespace tov {

class AudioStream {
public:
    AudioStream(int sampleRate, int capacityFrames);

    int sampleRate() const { return m_sampleRate; }

    // Producer. Waits while the buffer is full; false when stopped (nothing written).
    // Sound decoded for another seek generation than the stream's (one flushed while
    // the producer was decoding it, or waiting here to write it) is dropped.
    bool write(const float* interleavedStereo, int frames, double firstSampleSeconds, std::stop_token stop, uint64_t generation = 0);
    void markEndOfStream();
    // Drops everything buffered (a seek); the clock waits for the next write of
    // that generation.
    void flush(uint64_t generation = 0);

    // Consumer: takes up to frames frames, adding them (times the volume, unless
    // muted) into mix when given. Returns the frames taken; fewer means the buffer
    // ran dry. Paused streams give nothing.
    int pull(float* mix, int frames);
    // The null sink's consumer: takes the frames due since the last call at the
    // given clock time (the first call after a resume only starts counting).
    int pullUntil(double clockSeconds);
    // Drops what would have played before seconds (sound that nobody hears, e.g.
    // while playing at a rate other than 1).
    void discardUntil(double seconds);

    void setPaused(bool paused);
    bool isPaused() const;
    std::atomic<float> volume { 1.0f };
    std::atomic<bool> muted { false };

    // Time of the next sample to be heard; NaN when nothing was written since the
    // last flush.
    double playedSeconds() const;
    int bufferedFrames() const;
    bool isEndOfStream() const;
    // Ended and drained.
    bool isFinished() const;

private:
    struct Chunk {
        std::vector<float> samples;
        size_t offset { 0 };
        double startSeconds { 0 };
    };
    int takeLocked(float* mix, int frames);

    const int m_sampleRate;
    const int m_capacity;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable_any m_space;
    std::deque<Chunk> m_chunks;
    int m_buffered { 0 };
    double m_played;
    bool m_endOfStream { false };
    bool m_paused { true };
    double m_lastPull { -1 };
    uint64_t m_generation { 0 };
};

} // namespace tov
