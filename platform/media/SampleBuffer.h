#pragma once

// One timed unit of media handed from a reader to a writer: a decoded picture
// (with its pixel buffer) or a run of linear PCM audio frames. Immutable after
// creation; shared between threads freely. Times are source times.

#include "platform/media/FormatDescription.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <memory>

struct AVFrame;

namespace tov {

class SampleBuffer {
public:
    static std::shared_ptr<SampleBuffer> createForImage(std::shared_ptr<PixelBuffer> image, MediaTime presentationTime, MediaTime duration);
    // Takes over an audio frame of interleaved float or 16-bit samples (internal
    // use); presentationTime is the time of its first sample.
    static std::shared_ptr<SampleBuffer> createForAudio(AVFrame* frame, MediaTime presentationTime);
    // Copies frames × channels interleaved float samples; the layout is FFmpeg's
    // default for the channel count (mono, stereo, ..., 5.1 for six).
    static std::shared_ptr<SampleBuffer> createWithInterleavedFloat(const float* samples, int frames, int channels, int sampleRate, MediaTime presentationTime);
    ~SampleBuffer();

    MediaType mediaType() const { return m_image ? MediaType::Video : MediaType::Audio; }
    MediaTime presentationTimeStamp() const { return m_presentationTime; }
    MediaTime duration() const { return m_duration; }

    // Video only.
    const std::shared_ptr<PixelBuffer>& imageBuffer() const { return m_image; }

    // Audio only: frames (samples per channel), format and the interleaved data.
    int64_t numSamples() const;
    AudioStreamBasicDescription audioStreamDescription() const;
    AudioChannelLayout audioChannelLayout() const;
    const uint8_t* audioData() const;
    const AVFrame* audioFrame() const { return m_audio; }

    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

private:
    SampleBuffer() = default;
    std::shared_ptr<PixelBuffer> m_image;
    AVFrame* m_audio { nullptr };
    MediaTime m_presentationTime;
    MediaTime m_duration;
};

} // namespace tov
