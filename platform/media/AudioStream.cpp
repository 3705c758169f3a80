/*
 * Passes decoded sound from a producer to a consumer through a queue of timed chunks, and derives
 * the playback clock from how much has been taken. The write method blocks for space; pull and
 * pullUntil both drain through takeLocked, which frees space and advances m_played. A flush starts
 * a new generation, so sound decoded before a seek is dropped instead of queued. One mutex covers
 * the queue, its frame count and the clock, which must change together.
 */
#include "platform/media/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tov {

AudioStream::AudioStream(int sampleRate, int capacityFrames)
    : m_sampleRate(sampleRate)
    , m_capacity(capacityFrames)
    , m_played(std::numeric_limits<double>::quiet_NaN())
{
}

bool AudioStream::write(const float* samples, int frames, double firstSampleSeconds, std::stop_token stop, uint64_t generation)
{
    // The wait gives back the condition's value, so a stop request fails the write only if there
    // is still no room; with room, the samples go in even after a stop.
    std::unique_lock lock(m_mutex);
    // A write larger than the buffer may go in once the buffer is empty.
    if (!m_space.wait(lock, stop, [&] { return m_buffered == 0 || m_buffered + frames <= m_capacity || generation != m_generation; }))
        return false;
    // Sound from before a seek would set the clock back to where the seek left.
    if (generation != m_generation)
        return true;
    Chunk chunk;
    chunk.samples.assign(samples, samples + size_t(frames) * 2);
    chunk.startSeconds = firstSampleSeconds;
    // Only the first write after a flush sets the clock; later ones leave it to takeLocked.
    if (std::isnan(m_played))
        m_played = firstSampleSeconds;
    m_chunks.push_back(std::move(chunk));
    m_buffered += frames;
    return true;
}

void AudioStream::markEndOfStream()
{
    std::lock_guard lock(m_mutex);
    m_endOfStream = true;
}

void AudioStream::flush(uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    // The generation changes before the notify, so a writer blocked on a full buffer wakes, sees
    // the mismatch and drops its samples.
    m_generation = generation;
    m_chunks.clear();
    m_buffered = 0;
    m_endOfStream = false;
    m_played = std::numeric_limits<double>::quiet_NaN();
    m_lastPull = -1;
    m_space.notify_all();
}

// Needs m_mutex held. Samples are added to mix, so streams sum and the caller must supply an
// initialised buffer. Muted or unmixed frames are still consumed, which keeps the clock moving.
int AudioStream::takeLocked(float* mix, int frames)
{
    int taken = 0;
    float gain = muted.load() ? 0.0f : volume.load();
    while (taken < frames && !m_chunks.empty()) {
        Chunk& chunk = m_chunks.front();
        int available = int((chunk.samples.size() - chunk.offset) / 2);
        int n = std::min(available, frames - taken);
        if (mix) {
            const float* source = chunk.samples.data() + chunk.offset;
            float* target = mix + size_t(taken) * 2;
            for (int i = 0; i < n * 2; ++i)
                target[i] += source[i] * gain;
        }
        chunk.offset += size_t(n) * 2;
        taken += n;
        // Offset counts floats, two per frame: a chunk starting at 2.0 s with 480 frames taken at
        // 48 kHz gives 2.01 s.
        m_played = chunk.startSeconds + double(chunk.offset / 2) / m_sampleRate;
        if (chunk.offset >= chunk.samples.size())
            m_chunks.pop_front();
    }
    m_buffered -= taken;
    if (taken > 0)
        m_space.notify_all();
    return taken;
}

int AudioStream::pull(float* mix, int frames)
{
    std::lock_guard lock(m_mutex);
    if (m_paused)
        return 0;
    return takeLocked(mix, frames);
}

int AudioStream::pullUntil(double clockSeconds)
{
    std::lock_guard lock(m_mutex);
    if (m_paused)
        return 0;
    if (m_lastPull < 0 || clockSeconds < m_lastPull) {
        m_lastPull = clockSeconds;
        return 0;
    }
    // The small addend keeps a floating-point error just below a whole frame from losing that
    // frame.
    int due = int(std::floor((clockSeconds - m_lastPull) * m_sampleRate + 1e-6));
    // Advances by whole frames only, so the fraction carries over: at 48 kHz, 10.1 ms is 484.8
    // frames, 484 are due now and 0.8 counts next time. Frames due while the buffer is dry are not
    // owed later.
    m_lastPull += double(due) / m_sampleRate;
    return takeLocked(nullptr, due);
}

void AudioStream::discardUntil(double seconds)
{
    std::lock_guard lock(m_mutex);
    while (!m_chunks.empty()) {
        Chunk& chunk = m_chunks.front();
        double end = chunk.startSeconds + double(chunk.samples.size() / 2) / m_sampleRate;
        if (end > seconds) {
            // A chunk that straddles the target is cut on a frame boundary: one starting at 1.0 s,
            // cut at 1.05 s, skips 2400 frames at 48 kHz. The clamp covers a chunk that starts
            // after the target.
            size_t skip = size_t(std::max(0.0, std::floor((seconds - chunk.startSeconds) * m_sampleRate))) * 2;
            if (skip > chunk.offset) {
                m_buffered -= int((skip - chunk.offset) / 2);
                chunk.offset = skip;
            }
            break;
        }
        m_buffered -= int((chunk.samples.size() - chunk.offset) / 2);
        m_chunks.pop_front();
    }
    m_played = seconds;
    m_space.notify_all();
}

void AudioStream::setPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    m_paused = paused;
    // Restarts the count, so time spent paused never becomes frames due.
    m_lastPull = -1;
}

bool AudioStream::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

double AudioStream::playedSeconds() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

int AudioStream::bufferedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_buffered;
}

bool AudioStream::isEndOfStream() const
{
    std::lock_guard lock(m_mutex);
    return m_endOfStream;
}

bool AudioStream::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_endOfStream && m_buffered == 0;
}

} // namespace tov
