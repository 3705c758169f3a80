#pragma once

// Private to platform/media. The encoding stage of a writer's audio input:
// converts appended PCM to the settings (channel count and layout, sample rate)
// with swresample, trims what lies before the session start, fills a gap at
// the start with silence, and encodes AAC-LC with FFmpeg's native encoder
// ("HE-AAC" settings write AAC-LC with the same channels). Runs on the input's
// stage thread only; opened when the writer starts, so its stream is known at once.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/FFmpeg.h"

namespace tov::ff {

class OutputFile;

class AudioEncoder {
public:
    // What settings without a rate or sample rate get.
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr int64_t kDefaultBitRate = 128000;
    // AAC-LC codes 1024 samples a packet.
    static constexpr int kSamplesPerPacket = 1024;

    static ErrorOr<void> validate(const AudioOutputSettings& settings);

    AudioEncoder(AudioOutputSettings settings, OutputFile& file, int stream);
    ~AudioEncoder();
    ErrorOr<void> open();
    // The source time that becomes 0 in the file; set before the first encode.
    void setSessionStart(MediaTime start) { m_sessionStart = start; }
    ErrorOr<void> encode(const SampleBuffer& sample);
    ErrorOr<void> finish();

private:
    ErrorOr<void> setUpResampler(const AVFrame* input);
    ErrorOr<void> sendFullFrames(bool flushAll);
    ErrorOr<void> drain(AVFrame* frame);

    AudioOutputSettings m_settings;
    OutputFile& m_file;
    int m_stream;
    MediaTime m_sessionStart;

    CodecContextPtr m_encoder;
    SwrPtr m_resampler;
    AVChannelLayout m_inputLayout {};
    int m_inputRate { 0 };
    int m_inputFormat { -1 };
    AudioFifoPtr m_fifo;
    PacketPtr m_packet;
    bool m_started { false };
    // Output samples sent to the encoder so far: the next frame's pts.
    int64_t m_samplesSent { 0 };
};

} // namespace tov::ff
