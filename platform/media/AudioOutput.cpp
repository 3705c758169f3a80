#include "platform/media/AudioOutput.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tov {

namespace {

// Frames of one device buffer: about 21 ms at 48 kHz, short enough for lip sync,
// long enough not to crackle on a busy machine.
constexpr int kDeviceBufferFrames = 1024;
// Each stream holds about a second of sound: files interleave audio and video in
// chunks of up to a second, and the decode thread must be able to read past one.
constexpr int kStreamCapacityFrames = AudioOutput::kSampleRate;

} // namespace

AudioOutput& AudioOutput::shared()
{
    static AudioOutput* output = new AudioOutput(); // lives for the process: the device callback may run until exit
    return *output;
}

std::shared_ptr<AudioStream> AudioOutput::createStream()
{
    auto stream = std::make_shared<AudioStream>(kSampleRate, kStreamCapacityFrames);
    std::lock_guard lock(m_mutex);
    m_streams.push_back(stream);
    return stream;
}

void AudioOutput::removeStream(const std::shared_ptr<AudioStream>& stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}

bool AudioOutput::usesNullSink()
{
    if (RunLoop::main().usesVirtualClock())
        return true;
    const char* choice = std::getenv("TOV_AUDIO_OUTPUT");
    if (choice && std::string(choice) == "null")
        return true;
    openDeviceIfNeeded();
    std::lock_guard lock(m_mutex);
    return m_device == 0;
}

double AudioOutput::outputLatency() const { return m_latency; }

void AudioOutput::openDeviceIfNeeded()
{
    std::lock_guard lock(m_mutex);
    if (m_triedDevice)
        return;
    m_triedDevice = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(std::string("Audio output: no audio system (") + SDL_GetError() + "); sound goes to the null sink");
        return;
    }
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof(want));
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &AudioOutput::deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        logLine(std::string("Audio output: no audio device (") + SDL_GetError() + "); sound goes to the null sink");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_latency = double(have.samples) / have.freq;
    SDL_PauseAudioDevice(m_device, 0);
}

void AudioOutput::deviceCallback(void* userdata, uint8_t* buffer, int length)
{
    auto* self = static_cast<AudioOutput*>(userdata);
    auto* mix = reinterpret_cast<float*>(buffer);
    int frames = length / int(sizeof(float) * kChannels);
    std::fill(mix, mix + size_t(frames) * kChannels, 0.0f);
    std::vector<std::shared_ptr<AudioStream>> streams;
    {
        std::lock_guard lock(self->m_mutex);
        streams = self->m_streams;
    }
    for (const auto& stream : streams)
        stream->pull(mix, frames);
    for (int i = 0; i < frames * kChannels; ++i)
        mix[i] = std::clamp(mix[i], -1.0f, 1.0f);
}

} // namespace tov
