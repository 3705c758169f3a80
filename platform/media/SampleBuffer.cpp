/*
 * Builds picture and audio samples and answers questions about their contents. An audio sample
 * owns one AVFrame, which is freed with it; copied float input is put in a new frame and then goes
 * through createForAudio, so both audio paths derive their duration alike. The audio accessors
 * read that frame on demand and give empty values for a picture.
 */
#include "platform/media/SampleBuffer.h"

#include "platform/media/ffmpeg/FFmpeg.h"

#include <cstring>

namespace tov {

std::shared_ptr<SampleBuffer> SampleBuffer::createForImage(std::shared_ptr<PixelBuffer> image, MediaTime presentationTime, MediaTime duration)
{
    auto sample = std::shared_ptr<SampleBuffer>(new SampleBuffer());
    sample->m_image = std::move(image);
    sample->m_presentationTime = presentationTime;
    sample->m_duration = duration;
    return sample;
}

std::shared_ptr<SampleBuffer> SampleBuffer::createForAudio(AVFrame* frame, MediaTime presentationTime)
{
    auto sample = std::shared_ptr<SampleBuffer>(new SampleBuffer());
    sample->m_audio = frame;
    sample->m_presentationTime = presentationTime;
    // The duration is exact, counted in the frame's own sample rate: 1024 samples at 48000 Hz last
    // 1024/48000 s.
    sample->m_duration = MediaTime::make(frame->nb_samples, frame->sample_rate);
    return sample;
}

std::shared_ptr<SampleBuffer> SampleBuffer::createWithInterleavedFloat(const float* samples, int frames, int channels, int sampleRate, MediaTime presentationTime)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame || frames <= 0 || channels <= 0 || sampleRate <= 0) {
        // av_frame_free does nothing for a null frame, so a failed allocation and bad arguments
        // can share this exit.
        av_frame_free(&frame);
        return nullptr;
    }
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->nb_samples = frames;
    frame->sample_rate = sampleRate;
    av_channel_layout_default(&frame->ch_layout, channels);
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    // One copy is enough because AV_SAMPLE_FMT_FLT is interleaved, with every channel in data[0]:
    // 480 stereo frames take 480 × 2 × 4 = 3840 bytes.
    std::memcpy(frame->data[0], samples, size_t(frames) * size_t(channels) * sizeof(float));
    return createForAudio(frame, presentationTime);
}

SampleBuffer::~SampleBuffer() { av_frame_free(&m_audio); }

int64_t SampleBuffer::numSamples() const { return m_audio ? m_audio->nb_samples : (m_image ? 1 : 0); }

AudioStreamBasicDescription SampleBuffer::audioStreamDescription() const
{
    AudioStreamBasicDescription asbd;
    if (!m_audio)
        return asbd;
    // Whatever is not interleaved float is described as 16-bit integer, so createForAudio must be
    // given one of those two formats. Stereo float gives flags 9 and 8 bytes per frame, stereo
    // 16-bit gives 12 and 4.
    bool isFloat = m_audio->format == AV_SAMPLE_FMT_FLT;
    asbd.sampleRate = m_audio->sample_rate;
    asbd.formatID = kAudioFormatLinearPCM;
    // The platform's flag bits: 1 = float, 4 = signed integer, 8 = packed.
    asbd.formatFlags = (isFloat ? 1u : 4u) | 8u;
    asbd.channelsPerFrame = uint32_t(m_audio->ch_layout.nb_channels);
    asbd.bitsPerChannel = isFloat ? 32 : 16;
    asbd.bytesPerFrame = asbd.channelsPerFrame * asbd.bitsPerChannel / 8;
    asbd.framesPerPacket = 1;
    asbd.bytesPerPacket = asbd.bytesPerFrame;
    return asbd;
}

AudioChannelLayout SampleBuffer::audioChannelLayout() const
{
    return m_audio ? ff::channelLayoutFromAV(m_audio->ch_layout) : AudioChannelLayout {};
}

const uint8_t* SampleBuffer::audioData() const { return m_audio ? m_audio->data[0] : nullptr; }

} // namespace tov
