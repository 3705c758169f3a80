/*
 * Turns interleaved PCM buffers into AAC packets written to an OutputFile stream. Samples pass
 * through a resampler into a FIFO, which cuts them into the encoder's fixed frame size, and from
 * there through the encoder to the file. open() has to succeed before encode() or finish(),
 * because both rely on the encoder context and the FIFO it creates. Timestamps come from a running
 * count of samples sent, so after the first buffer the position in the file depends on how much
 * was queued, not on each buffer's own time.
 */
#include "platform/media/ffmpeg/AudioEncoder.h"

#include "platform/media/ffmpeg/OutputFile.h"

#include <cmath>

namespace tov::ff {

namespace {

} // namespace

// Static, so settings can be judged before an encoder object exists. The sample rate and bit rate
// are not looked at here.
ErrorOr<void> AudioEncoder::validate(const AudioOutputSettings& s)
{
    if (s.formatID != kAudioFormatMPEG4AAC && s.formatID != kAudioFormatMPEG4AAC_HE)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Only AAC audio can be written");
    if (s.numberOfChannels < 1 || s.numberOfChannels > 8)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Audio settings need 1 to 8 channels");
    // The low 16 bits of a layout tag hold its channel count: a tag ending in 6 with
    // numberOfChannels 2 is refused. Zero there means the tag carries no count, so there is
    // nothing to compare.
    if (s.channelLayout && (s.channelLayout->channelLayoutTag & 0xffff) != 0 && int(s.channelLayout->channelLayoutTag & 0xffff) != s.numberOfChannels)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "The channel layout does not match the channel count");
    if (!avcodec_find_encoder_by_name("aac"))
        return makeMediaError(kMediaErrorEncoderNotFound, "This FFmpeg has no AAC encoder");
    return {};
}

// Keeps a reference to file, which therefore has to outlive the encoder. No codec is touched until
// open().
AudioEncoder::AudioEncoder(AudioOutputSettings settings, OutputFile& file, int stream)
    : m_settings(std::move(settings))
    , m_file(file)
    , m_stream(stream)
    , m_packet(makePacket())
{
}

// m_inputLayout is a plain FFmpeg struct that may own a heap-allocated channel map, so no smart
// pointer releases it.
AudioEncoder::~AudioEncoder() { av_channel_layout_uninit(&m_inputLayout); }

ErrorOr<void> AudioEncoder::open()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return makeMediaError(kMediaErrorEncoderNotFound, "This FFmpeg has no AAC encoder");
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    AVCodecContext* c = m_encoder.get();
    // A rate of zero or less means unset and becomes 44100; others are rounded to whole hertz, as
    // 47999.6 becomes 48000.
    c->sample_rate = m_settings.sampleRate > 0 ? int(std::lround(m_settings.sampleRate)) : kDefaultSampleRate;
    // Planar float is the input format of FFmpeg's AAC encoder. The resampler output, the FIFO and
    // the silence all take their format from this field, so they stay in step.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    uint32_t tag = m_settings.channelLayout ? m_settings.channelLayout->channelLayoutTag : 0;
    c->ch_layout = avChannelLayoutFromTag(tag, m_settings.numberOfChannels);
    c->bit_rate = m_settings.encoderBitRate > 0 ? m_settings.encoderBitRate : kDefaultBitRate;
    // HE-AAC has no encoder here: AAC-LC with the same channels stands in.
    c->profile = FF_PROFILE_AAC_LOW;
    // One tick is one output sample, which is what lets m_samplesSent serve directly as pts: at
    // 44100 Hz, pts 44100 is one second.
    c->time_base = AVRational { 1, c->sample_rate };
    // Puts the codec configuration in the context's extradata instead of in the packets. It only
    // takes effect if set before avcodec_open2().
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // A sample rate that the codec does not support is first noticed here, and is reported as
    // unsupported settings.
    int ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnsupportedOutputSettings, "The audio encoder refused its settings");
    // Has to follow avcodec_open2(), which fills in frame_size. Four frames (4096 samples at 1024
    // each) is only a starting size, since av_audio_fifo_write() grows the FIFO when needed.
    m_fifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, c->frame_size * 4));
    if (!m_fifo)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    return m_file.streamReady(m_stream, c, AffineTransform::identity(), false);
}

// Makes m_resampler fit the input's rate, sample format and channel layout. Called for every
// buffer, so the usual case is the early return; av_channel_layout_compare() gives 0 for equal
// layouts, hence the negation.
ErrorOr<void> AudioEncoder::setUpResampler(const AVFrame* input)
{
    if (m_resampler && input->sample_rate == m_inputRate && input->format == m_inputFormat && !av_channel_layout_compare(&input->ch_layout, &m_inputLayout))
        return {};
    if (m_resampler) {
        // Flush what the old conversion holds before switching formats.
        TRY(sendFullFrames(false));
    }
    SwrContext* swr = nullptr;
    int ret = swr_alloc_set_opts2(&swr, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate,
        const_cast<AVChannelLayout*>(&input->ch_layout), AVSampleFormat(input->format), input->sample_rate, 0, nullptr);
    if (ret >= 0)
        ret = swr_init(swr);
    if (ret < 0) {
        swr_free(&swr);
        return errorFromAV(ret, kMediaErrorUnsupportedOutputSettings, "Cannot convert this audio");
    }
    // Stored only after swr_init() succeeded, so a failed setup leaves the previous resampler and
    // the input description that belongs to it unchanged.
    m_resampler.reset(swr);
    av_channel_layout_uninit(&m_inputLayout);
    av_channel_layout_copy(&m_inputLayout, &input->ch_layout);
    m_inputRate = input->sample_rate;
    m_inputFormat = input->format;
    return {};
}

// Queues one buffer's samples and encodes as many whole frames as that makes possible; the
// remainder waits in the FIFO for the next call or for finish(). The first call also aligns the
// audio with the session start.
ErrorOr<void> AudioEncoder::encode(const SampleBuffer& sample)
{
    const AVFrame* input = sample.audioFrame();
    // Both accepted formats are interleaved, so all channels sit in plane 0. The single-entry
    // trimmed array and the byte arithmetic below depend on that.
    if (!input || (input->format != AV_SAMPLE_FMT_FLT && input->format != AV_SAMPLE_FMT_S16))
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Audio must be interleaved float or 16-bit PCM");
    TRY(setUpResampler(input));
    const uint8_t* const* data = input->extended_data;
    int count = input->nb_samples;
    int bytesPerFrame = av_get_bytes_per_sample(AVSampleFormat(input->format)) * input->ch_layout.nb_channels;
    const uint8_t* trimmed[1] = { data[0] };
    MediaTime start = sample.presentationTimeStamp();
    if (!m_started) {
        m_started = true;
        // Counted at the input rate because the cut happens before resampling. A 1024-sample
        // buffer starting 0.01 s early at 44100 Hz loses 441 samples and keeps 583; for stereo
        // float, at 8 bytes per frame, the pointer moves 3528 bytes. The skip is capped at count,
        // so it cannot run past the buffer.
        if (start < m_sessionStart) {
            // Samples before the session start are not part of the file.
            int64_t skip = std::min<int64_t>(count, int64_t(std::llround((m_sessionStart - start).seconds() * input->sample_rate)));
            trimmed[0] = data[0] + skip * bytesPerFrame;
            count -= int(skip);
            data = trimmed;
        } else if (start > m_sessionStart) {
            // Audio that starts late keeps its place with leading silence.
            int silence = int(std::llround((start - m_sessionStart).seconds() * m_encoder->sample_rate));
            // The silence goes straight into the FIFO, past the resampler, so it is counted at the
            // encoder's rate and built in its format: 0.5 s late at 48000 Hz gives 24000 samples.
            // It has to be queued before the converted audio, which it pushes back in time.
            FramePtr quiet = makeFrame();
            quiet->nb_samples = silence;
            quiet->format = m_encoder->sample_fmt;
            av_channel_layout_copy(&quiet->ch_layout, &m_encoder->ch_layout);
            if (silence > 0 && av_frame_get_buffer(quiet.get(), 0) >= 0) {
                av_samples_set_silence(quiet->extended_data, 0, silence, quiet->ch_layout.nb_channels, m_encoder->sample_fmt);
                av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(quiet->extended_data), silence);
            }
        }
    }
    if (count <= 0)
        return {};
    // An upper bound that includes samples the resampler has buffered. The conversion may yield
    // fewer, so only produced samples are queued.
    int capacity = swr_get_out_samples(m_resampler.get(), count);
    FramePtr converted = makeFrame();
    converted->nb_samples = capacity;
    converted->format = m_encoder->sample_fmt;
    av_channel_layout_copy(&converted->ch_layout, &m_encoder->ch_layout);
    int ret = av_frame_get_buffer(converted.get(), 0);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorOutOfMemory, "Out of memory");
    int produced = swr_convert(m_resampler.get(), converted->extended_data, capacity, const_cast<const uint8_t**>(data), count);
    if (produced < 0)
        return errorFromAV(produced, kMediaErrorUnknown, "Cannot convert audio");
    if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted->extended_data), produced) < produced)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    return sendFullFrames(false);
}

// Moves audio from the FIFO to the encoder in frames of frame_size. With 2500 samples queued and a
// size of 1024, two frames leave with pts 0 and 1024 and 452 samples stay. With flushAll those 452
// go out as a short frame, which the encoder accepts only as the last one, so flushAll belongs to
// finish().
ErrorOr<void> AudioEncoder::sendFullFrames(bool flushAll)
{
    int frameSize = m_encoder->frame_size;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (flushAll && av_audio_fifo_size(m_fifo.get()) > 0)) {
        int n = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        FramePtr frame = makeFrame();
        frame->nb_samples = n;
        frame->format = m_encoder->sample_fmt;
        frame->sample_rate = m_encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout);
        int ret = av_frame_get_buffer(frame.get(), 0);
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorOutOfMemory, "Out of memory");
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->extended_data), n);
        frame->pts = m_samplesSent;
        m_samplesSent += n;
        TRY(drain(frame.get()));
    }
    return {};
}

// Sends one frame, or null to start the encoder's final flush, then writes out every packet that
// is ready. One frame may give no packet or several, because the encoder buffers internally.
ErrorOr<void> AudioEncoder::drain(AVFrame* frame)
{
    int ret = avcodec_send_frame(m_encoder.get(), frame);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "The audio encoder failed");
    while (true) {
        ret = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        // EAGAIN means more input is needed, EOF that the flush is complete; both are normal ends
        // of the loop.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return {};
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "The audio encoder failed");
        // Packet times are in the encoder's time base, which is passed along so the file can
        // interpret them.
        TRY(m_file.writePacket(m_stream, m_packet.get(), m_encoder->time_base));
    }
}

// Empties the stages in the order the data flows: resampler, FIFO, encoder. No encode() may
// follow, since the encoder takes no frames after the null one. If no audio ever arrived there is
// no resampler, and only the encoder is flushed.
ErrorOr<void> AudioEncoder::finish()
{
    if (m_resampler) {
        // What the resampler still holds (its filter delay).
        int capacity = swr_get_out_samples(m_resampler.get(), 0);
        if (capacity > 0) {
            FramePtr tail = makeFrame();
            tail->nb_samples = capacity;
            tail->format = m_encoder->sample_fmt;
            av_channel_layout_copy(&tail->ch_layout, &m_encoder->ch_layout);
            if (av_frame_get_buffer(tail.get(), 0) >= 0) {
                // Null input tells swresample to give out its remaining samples.
                int produced = swr_convert(m_resampler.get(), tail->extended_data, capacity, nullptr, 0);
                if (produced > 0)
                    av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(tail->extended_data), produced);
            }
        }
    }
    TRY(sendFullFrames(true));
    return drain(nullptr);
}

} // namespace tov::ff
