/*
 * Turns a list of composition segments into one run of interleaved float samples. read() moves a
 * position, counted in output samples, along the track; it has openSegmentAt() open the source of
 * the segment it enters and copies out what decodeMore() has made ready. decodeMore() passes
 * packets through the decoder, the cutter and, where a segment changes speed, the stretcher. Empty
 * time and sources that run short become silence, so later segments keep their place. The methods
 * take no lock, and each read continues where the last one stopped.
 */
#include "platform/media/ffmpeg/SegmentAudioSource.h"

#include "platform/media/Asset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tov::ff {

// The source of the segment being read: made by openSegmentAt(), dropped at the segment's end and
// null over empty time. Each segment gets its own decoder, cutter and stretcher, so no samples
// carry over from one to the next.
struct SegmentAudioSource::Open {
    std::unique_ptr<InputFile> file;
    std::unique_ptr<StreamDecoder> decoder;
    std::unique_ptr<AudioCutter> cutter;
    std::unique_ptr<TempoStretcher> stretcher;
    std::vector<bool> wanted;
    // Converted (and stretched) samples not yet read, interleaved.
    std::vector<float> pending;
    // Counts floats, not frames of all channels. Samples already read stay in front until the next
    // decodeMore() removes them, which saves moving the buffer at every read.
    size_t pendingOffset { 0 };
    // Where the first converted sample should lie, to restore a late-starting source's lead-in.
    int64_t expectedFirstIndex { 0 };
    bool sawFirst { false };
    // Set once the source has been flushed; pending may still hold samples to read.
    bool exhausted { false };
};

// The range becomes sample positions once, here. An open end becomes the track's end and a later
// one is cut to it. A range that starts past the end gives an empty source, as m_end is never
// below m_position.
SegmentAudioSource::SegmentAudioSource(std::vector<CompositionTrackSegment> segments, MediaTime trackEnd, int sampleRate, const AVChannelLayout& layout,
    TimeRange range)
    : m_segments(std::move(segments))
    , m_sampleRate(sampleRate)
{
    av_channel_layout_copy(&m_layout, &layout);
    m_position = indexOf(range.start);
    MediaTime end = range.duration.isNumeric() ? MediaTime::minimum(range.end(), trackEnd) : trackEnd;
    m_end = std::max(m_position, indexOf(end));
}

SegmentAudioSource::~SegmentAudioSource() { av_channel_layout_uninit(&m_layout); }

// The first segment with a source decides the format; a track of empty segments alone gets 44100
// Hz stereo. The layout passed in must already be initialised or zeroed, as its old content is
// released before it is set.
ErrorOr<void> SegmentAudioSource::defaultFormat(const std::vector<CompositionTrackSegment>& segments, int& sampleRate, AVChannelLayout& layout)
{
    for (const auto& segment : segments) {
        if (segment.isEmpty())
            continue;
        auto file = TRY(InputFile::open(segment.sourceAsset->path(), segment.sourceAsset->probedStreams()));
        const AVCodecParameters* par = file->stream(segment.sourceTrack->streamIndex)->codecpar;
        sampleRate = par->sample_rate;
        av_channel_layout_uninit(&layout);
        int ret = av_channel_layout_copy(&layout, &par->ch_layout);
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot read a channel layout");
        return {};
    }
    sampleRate = 44100;
    av_channel_layout_uninit(&layout);
    av_channel_layout_default(&layout, 2);
    return {};
}

// Rounds to the nearest sample. Two segments that share a boundary time get the same index for it,
// so they meet without a gap or an overlap: 0.5 s at 44100 Hz is 22050 for both.
int64_t SegmentAudioSource::indexOf(MediaTime time) const { return int64_t(std::llround(time.seconds() * m_sampleRate)); }

// Finds the segment that holds index and readies its source at the matching time, so reading may
// also begin in the middle of a segment. Over empty time m_open stays null, and read() fills with
// silence up to m_segmentEnd.
ErrorOr<void> SegmentAudioSource::openSegmentAt(int64_t index)
{
    m_open.reset();
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const CompositionTrackSegment& segment = m_segments[i];
        int64_t start = indexOf(segment.targetRange.start), end = indexOf(segment.targetRange.end());
        if (index < start || index >= end)
            continue;
        m_segment = i;
        m_segmentEnd = end;
        if (segment.isEmpty())
            return {};
        auto open = std::make_unique<Open>();
        open->file = TRY(InputFile::open(segment.sourceAsset->path(), segment.sourceAsset->probedStreams()));
        int stream = segment.sourceTrack->streamIndex;
        open->decoder = TRY(StreamDecoder::open(*open->file, stream));
        MediaTime from = segment.sourceTimeForTargetTime(MediaTime::make(index, m_sampleRate));
        TimeRange source = TimeRange::fromTimeToTime(from, segment.sourceRange.end());
        // A track range of no length is not applied, since intersecting with it would leave
        // nothing to play.
        if (segment.sourceTrack->timeRange.duration > MediaTime::zero())
            source = source.intersection(segment.sourceTrack->timeRange);
        if (from > MediaTime::zero())
            (void)open->file->seekTo(from, stream); // on failure decoding starts at the top; early samples are dropped
        AudioFormat format;
        format.sampleRate = m_sampleRate;
        format.sampleFormat = AV_SAMPLE_FMT_FLT;
        av_channel_layout_copy(&format.layout, &m_layout);
        open->cutter = std::make_unique<AudioCutter>(source, format);
        av_channel_layout_uninit(&format.layout);
        // The place decodeMore() measures the first chunk against, counted at the output rate: 2 s
        // at 48000 Hz is 96000.
        open->expectedFirstIndex = int64_t(std::llround(from.seconds() * m_sampleRate));
        // Source time per target time: 4 s of source in a 2 s target gives 2, twice as fast. The
        // small tolerance keeps rounding from sending sound at normal speed through the stretcher.
        double factor = segment.sourceRange.duration.seconds() / segment.targetRange.duration.seconds();
        if (std::fabs(factor - 1.0) > 1e-6)
            open->stretcher = TRY(TempoStretcher::create(factor, m_sampleRate, m_layout));
        open->wanted.assign(open->file->context()->nb_streams, false);
        open->wanted[size_t(stream)] = true;
        m_open = std::move(open);
        return {};
    }
    // Past the last segment (rounding at the very end): silence.
    m_segment = SIZE_MAX;
    m_segmentEnd = m_end;
    return {};
}

// Needs m_open to be set. Reads packets until some samples come out or the source ends, then
// appends them to pending. That may still be less than read() wants, so read() repeats the call.
ErrorOr<void> SegmentAudioSource::decodeMore()
{
    Open& open = *m_open;
    const int channels = m_layout.nb_channels;
    std::vector<float> converted;
    auto take = [&](FramePtr chunk) -> ErrorOr<void> {
        if (!chunk)
            return {};
        // Only the first chunk is checked. Expected at 96000 and arriving at 96480, it gets 480
        // frames of silence in front; one that is on time or early gets none.
        if (!open.sawFirst) {
            open.sawFirst = true;
            // A source whose sound starts late keeps its silent lead-in.
            int64_t lead = chunk->pts - open.expectedFirstIndex;
            if (lead > 0)
                converted.insert(converted.end(), size_t(lead) * size_t(channels), 0.f);
        }
        const float* data = reinterpret_cast<const float*>(chunk->data[0]);
        converted.insert(converted.end(), data, data + size_t(chunk->nb_samples) * size_t(channels));
        return {};
    };
    PacketPtr packet = makePacket();
    bool ended = false;
    while (converted.empty() && !ended) {
        bool got = TRY(open.file->readPacket(packet.get(), open.wanted));
        // At the end of the file a null packet makes the decoder give out the frames it still
        // holds.
        TRY(open.decoder->sendPacket(got ? packet.get() : nullptr));
        av_packet_unref(packet.get());
        while (auto frame = TRY(open.decoder->receiveFrame())) {
            TRY(take(TRY(open.cutter->push(frame.get(), open.decoder->timeOf(frame.get())))));
            if (open.cutter->pastEnd())
                break;
        }
        // Going past the wanted range ends the source just as the end of the file does, so the
        // rest is not decoded. The flush gives the cutter's last samples.
        if (!got || open.cutter->pastEnd()) {
            TRY(take(TRY(open.cutter->flush())));
            ended = true;
        }
    }
    // Drop what was read already.
    if (open.pendingOffset > 0) {
        open.pending.erase(open.pending.begin(), open.pending.begin() + std::ptrdiff_t(open.pendingOffset));
        open.pendingOffset = 0;
    }
    if (open.stretcher) {
        // The stretcher counts frames, hence the division by channels. Its flush must follow the
        // last push, so it runs only in the call that ends the source.
        TRY(open.stretcher->push(converted.data(), int(converted.size() / size_t(channels)), open.pending));
        if (ended)
            TRY(open.stretcher->flush(open.pending));
    } else {
        open.pending.insert(open.pending.end(), converted.begin(), converted.end());
    }
    open.exhausted = ended;
    return {};
}

// Returns the frames written: fewer than asked only when the end is reached, and 0 from then on.
// out needs room for frames times channels floats.
ErrorOr<int> SegmentAudioSource::read(float* out, int frames)
{
    const int channels = m_layout.nb_channels;
    int written = 0;
    while (written < frames && m_position < m_end) {
        if (m_segment == SIZE_MAX || m_position >= m_segmentEnd)
            TRY(openSegmentAt(m_position));
        // One turn never crosses a segment's end: with 1024 frames asked for and 300 left in the
        // segment, it writes 300 and the next turn goes on with 724 from the following one.
        int64_t want = std::min<int64_t>({ frames - written, m_segmentEnd - m_position, m_end - m_position });
        if (want <= 0) {
            // A segment of no whole sample: move on.
            m_segment = SIZE_MAX;
            continue;
        }
        float* to = out + size_t(written) * size_t(channels);
        int64_t filled = 0;
        if (m_open) {
            Open& open = *m_open;
            while (!open.exhausted && int64_t((open.pending.size() - open.pendingOffset) / size_t(channels)) < want)
                TRY(decodeMore());
            int64_t have = int64_t((open.pending.size() - open.pendingOffset) / size_t(channels));
            // Falls below want only when the source is exhausted, as the loop above runs until
            // there is enough or nothing more to decode.
            filled = std::min(want, have);
            std::memcpy(to, open.pending.data() + open.pendingOffset, size_t(filled) * size_t(channels) * sizeof(float));
            open.pendingOffset += size_t(filled) * size_t(channels);
        }
        // Empty time, or a source that ran short of its target length: silence.
        std::fill(to + size_t(filled) * size_t(channels), to + size_t(want) * size_t(channels), 0.f);
        written += int(want);
        // Moves by want and not by filled: the silence counts as played, so a short source does
        // not pull the next segment forward.
        m_position += want;
        if (m_position >= m_segmentEnd)
            m_open.reset();
    }
    return written;
}

} // namespace tov::ff
