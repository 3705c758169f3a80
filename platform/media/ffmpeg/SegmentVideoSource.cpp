/*
 * Turns a list of timed segments into pictures by decoding forward and keeping two frames: the one
 * on show and the one after it. pictureAt finds the segment for a time, reopens file and decoder
 * when the segment changes, then pulls frames through decodeOne until the next one lies in the
 * future. Since frames are only moved past and not revisited, times within a segment must not go
 * backwards.
 */
#include "platform/media/ffmpeg/SegmentVideoSource.h"

#include "platform/media/Asset.h"

#include <algorithm>

namespace tov::ff {

SegmentVideoSource::SegmentVideoSource(std::vector<CompositionTrackSegment> segments)
    : m_segments(std::move(segments))
{
}

int SegmentVideoSource::deepestBitDepth(const std::vector<CompositionTrackSegment>& segments)
{
    int deepest = 8;
    for (const auto& segment : segments) {
        if (segment.isEmpty())
            continue;
        for (const auto& format : segment.sourceTrack->formatDescriptions)
            deepest = std::max(deepest, format.bitsPerComponent);
    }
    return deepest;
}

ErrorOr<void> SegmentVideoSource::open(size_t index, MediaTime sourceTime)
{
    const CompositionTrackSegment& segment = m_segments[index];
    m_segment = index;
    m_current.reset();
    m_next.reset();
    m_draining = false;
    m_ended = false;
    m_file = TRY(InputFile::open(segment.sourceAsset->path(), segment.sourceAsset->probedStreams()));
    int stream = segment.sourceTrack->streamIndex;
    m_decoder = TRY(StreamDecoder::open(*m_file, stream, m_file->exportFrameThreads(stream)));
    // Seeking only saves decoding work: pictureAt steps past any frame earlier than the wanted
    // time.
    if (sourceTime > MediaTime::zero())
        (void)m_file->seekTo(sourceTime, stream); // on failure decoding starts at the top; early pictures are passed over
    m_wanted.assign(m_file->context()->nb_streams, false);
    m_wanted[size_t(stream)] = true;
    return {};
}

ErrorOr<FramePtr> SegmentVideoSource::decodeOne(MediaTime& time)
{
    PacketPtr packet = makePacket();
    for (;;) {
        if (auto frame = TRY(m_decoder->receiveFrame())) {
            time = m_decoder->timeOf(frame.get());
            // A picture without a time follows the previous one by its duration.
            if (!time.isNumeric()) {
                // The previous picture is the one waiting in m_next if there is one, else the one
                // on show. The step is a fixed 1/30 s, and with no earlier time the count starts
                // at zero.
                MediaTime last = m_next ? m_nextTime : m_currentTime;
                time = last.isNumeric() ? last + MediaTime::make(1, 30) : MediaTime::zero();
            }
            return frame;
        }
        // Once the null packet is sent, no frame means the end rather than a need for input.
        if (m_draining)
            return FramePtr();
        bool got = TRY(m_file->readPacket(packet.get(), m_wanted));
        TRY(m_decoder->sendPacket(got ? packet.get() : nullptr));
        av_packet_unref(packet.get());
        m_draining = !got;
    }
}

ErrorOr<const AVFrame*> SegmentVideoSource::pictureAt(MediaTime time)
{
    // The returned frame stays owned by m_current, so a later call that moves on or changes
    // segment invalidates it.
    auto found = std::find_if(m_segments.begin(), m_segments.end(), [&](const auto& s) { return s.targetRange.containsTime(time); });
    if (found == m_segments.end() || found->isEmpty())
        return nullptr;
    size_t index = size_t(found - m_segments.begin());
    MediaTime sourceTime = found->sourceTimeForTargetTime(time);
    if (index != m_segment)
        TRY(open(index, sourceTime));
    // Move on while the next picture is due; the first picture stands in for
    // any time before it.
    for (;;) {
        if (!m_next && !m_ended) {
            m_next = TRY(decodeOne(m_nextTime));
            m_ended = !m_next;
        }
        // With pictures at 0, 1/30 and 2/30 s and a source time of 0.05 s, the first two become
        // current in turn and the third waits in m_next. After the last picture m_next stays
        // empty, so that picture is held.
        if (m_next && (!m_current || m_nextTime <= sourceTime)) {
            m_current = std::move(m_next);
            m_currentTime = m_nextTime;
            continue;
        }
        break;
    }
    return static_cast<const AVFrame*>(m_current.get());
}

} // namespace tov::ff
