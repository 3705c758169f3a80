#pragma once

// The process's sound output: one SDL2 audio device (48 kHz float stereo) that
// mixes the streams of every playing player, so several players sound at once. When
// no device opens (CI, headless), when TOV_AUDIO_OUTPUT=null, or while the main loop
// runs on a virtual clock, a null sink takes the device's place: each stream is
// drained at the pace of the main loop's clock, real or virtual, so that players
// keep time exactly as with a device. Thread-safe; one shared instance for the
// process. Streams are registered while their player lives.

#include "platform/media/AudioStream.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tov {

class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    static AudioOutput& shared();

    // A stream registered with the output (and unregistered when it is released
    // through removeStream).
    std::shared_ptr<AudioStream> createStream();
    void removeStream(const std::shared_ptr<AudioStream>& stream);

    // True when streams go to the null sink; the caller then drains its stream with
    // AudioStream::pullUntil on the main clock.
    bool usesNullSink();
    // Seconds between a sample leaving a stream and being heard (0 for the null sink).
    double outputLatency() const;

private:
    AudioOutput() = default;
    void openDeviceIfNeeded();
    static void deviceCallback(void* self, uint8_t* buffer, int length);

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::vector<std::shared_ptr<AudioStream>> m_streams;
    bool m_triedDevice { false };
    uint32_t m_device { 0 };
    double m_latency { 0 };
};

} // namespace tov
