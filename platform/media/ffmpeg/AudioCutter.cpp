/*
 * Cuts decoded audio to a time range and converts it to the output format. push places each frame
 * on a running input sample index, keeps the part inside the range and hands it to convert, which
 * stamps the output with a running output index. The converter is set up from the first frame, so
 * later frames must share its format. After the last push, flush collects what the resampler still
 * holds.
 */
#include "platform/media/ffmpeg/AudioCutter.h"

#include <cmath>
#include <vector>

namespace tov::ff {

namespace {

// The first sample index at rate whose time is at or after t.
int64_t ceilIndex(const MediaTime& t, int rate)
{
    // An open-ended range has no last sample; the largest index keeps every frame before the end.
    if (t.isPositiveInfinity())
        return INT64_MAX;
    // Rounding up keeps out a sample that starts before t: 0.0001 s at 48000 Hz is 4.8, so the
    // first index is 5.
    MediaTime scaled = t.convertScale(rate, MediaTimeRounding::TowardPositiveInfinity);
    return scaled.value;
}

} // namespace

AudioCutter::AudioCutter(TimeRange range, const AudioFormat& output)
    : m_range(range)
    , m_output(output)
{
    av_channel_layout_copy(&m_output.layout, &output.layout);
}

AudioCutter::~AudioCutter() { av_channel_layout_uninit(&m_output.layout); }

ErrorOr<FramePtr> AudioCutter::push(const AVFrame* frame, MediaTime time)
{
    if (!m_swr) {
        SwrContext* swr = nullptr;
        int ret = swr_alloc_set_opts2(&swr, &m_output.layout, m_output.sampleFormat, m_output.sampleRate,
            const_cast<AVChannelLayout*>(&frame->ch_layout), AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        if (ret >= 0)
            ret = swr_init(swr);
        if (ret < 0) {
            swr_free(&swr);
            return errorFromAV(ret, kMediaErrorDecodeFailed, "Cannot convert this audio");
        }
        m_swr.reset(swr);
        m_inputRate = frame->sample_rate;
    }
    // Sample positions come from the first frame's time, then run on, so small
    // timestamp jitter never opens gaps or overlaps.
    int64_t index = time.isNumeric() ? time.convertScale(m_inputRate).value : m_nextInputIndex;
    // A difference of up to 2 samples is taken as rounding: with 1024 expected, 1025 is read as
    // 1024. A larger jump is believed and moves the position.
    if (m_nextInputIndex != INT64_MIN && std::llabs(index - m_nextInputIndex) <= 2)
        index = m_nextInputIndex;
    // Reached when the very first frame has no numeric time; counting then starts at 0.
    if (index == INT64_MIN)
        index = 0;
    m_nextInputIndex = index + frame->nb_samples;

    int64_t first = ceilIndex(m_range.start, m_inputRate);
    int64_t end = ceilIndex(m_range.end(), m_inputRate);
    if (index >= end) {
        m_pastEnd = true;
        return FramePtr();
    }
    // With a range of samples 1000 to 3000, a frame of 1024 samples at 512 keeps 1000 to 1536: 488
    // are skipped and 536 converted.
    int64_t from = std::max(index, first);
    int64_t to = std::min(index + frame->nb_samples, end);
    if (to <= from)
        return FramePtr();
    // Set once, from the first kept sample, and afterwards advanced only by what convert produces,
    // so output timestamps are contiguous. Input sample 1000 at 44100 Hz becomes 1089 at 48000 Hz.
    if (m_nextOutputIndex == INT64_MIN)
        m_nextOutputIndex = av_rescale_rnd(from, m_output.sampleRate, m_inputRate, AV_ROUND_UP);
    // Interleaved input: one plane; planar input: one pointer per channel.
    int skip = int(from - index);
    int channels = frame->ch_layout.nb_channels;
    int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
    bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
    std::vector<const uint8_t*> planes(size_t(planar ? channels : 1));
    // Skipping 488 float samples moves each planar pointer by 488 × 4 = 1952 bytes, but the single
    // pointer of interleaved stereo by twice that.
    for (size_t p = 0; p < planes.size(); ++p)
        planes[p] = frame->extended_data[p] + size_t(skip) * size_t(bytes) * size_t(planar ? 1 : channels);
    // Raised with the last wanted sample, without waiting for a frame beyond the range.
    if (to == end)
        m_pastEnd = true;
    return convert(planes.data(), int(to - from));
}

ErrorOr<FramePtr> AudioCutter::convert(const uint8_t* const* data, int count)
{
    // This is an upper bound that includes samples the resampler has buffered; nb_samples is cut
    // down to the real count after the conversion.
    int capacity = swr_get_out_samples(m_swr.get(), count);
    if (capacity <= 0)
        return FramePtr();
    FramePtr out = makeFrame();
    out->format = m_output.sampleFormat;
    out->sample_rate = m_output.sampleRate;
    out->nb_samples = capacity;
    av_channel_layout_copy(&out->ch_layout, &m_output.layout);
    int ret = av_frame_get_buffer(out.get(), 0);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorOutOfMemory, "Out of memory");
    int produced = swr_convert(m_swr.get(), out->extended_data, capacity, const_cast<const uint8_t**>(data), count);
    if (produced < 0)
        return errorFromAV(produced, kMediaErrorDecodeFailed, "Cannot convert audio");
    // The resampler may keep all of its input for now, so an empty frame here is not an error.
    if (produced == 0)
        return FramePtr();
    out->nb_samples = produced;
    out->pts = m_nextOutputIndex;
    m_nextOutputIndex += produced;
    return out;
}

ErrorOr<FramePtr> AudioCutter::flush()
{
    // Without a converter or any kept sample there is nothing to drain, and no output index to
    // stamp it with.
    if (!m_swr || m_nextOutputIndex == INT64_MIN)
        return FramePtr();
    // A resampler keeps a few samples of filter delay; a plain format change none.
    if (m_inputRate == m_output.sampleRate)
        return FramePtr();
    // Only what belongs before the range's end: the delay holds the last input samples.
    return convert(nullptr, 0);
}

} // namespace tov::ff
