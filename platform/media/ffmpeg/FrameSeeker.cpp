#include "platform/media/ffmpeg/FrameSeeker.h"

#include <cmath>

namespace tov::ff {

std::optional<MediaTime> nearestKeyFrame(const AVStream* stream, const MediaTime& time, const MediaTime& before, const MediaTime& after)
{
    int count = avformat_index_get_entries_count(stream);
    if (count <= 0)
        return std::nullopt;
    // Index entries carry decoding times; key frames show a constant delay later
    // (the reorder delay), which the stream's first presentation time tells.
    int64_t delay = 0;
    const AVIndexEntry* first = avformat_index_get_entry(const_cast<AVStream*>(stream), 0);
    if (first && stream->start_time != AV_NOPTS_VALUE)
        delay = std::max<int64_t>(0, stream->start_time - first->timestamp);
    MediaTime lower = before.isNumeric() ? time - before : MediaTime::negativeInfinity();
    MediaTime upper = after.isNumeric() ? time + after : MediaTime::positiveInfinity();
    std::optional<MediaTime> best;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(const_cast<AVStream*>(stream), i);
        if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
            continue;
        MediaTime key = toMediaTime(entry->timestamp + delay, stream->time_base);
        if (key < lower || key > upper)
            continue;
        double distance = std::abs((key - time).seconds());
        if (!best || distance < bestDistance) {
            best = key;
            bestDistance = distance;
        }
    }
    return best;
}

ErrorOr<std::unique_ptr<FrameSeeker>> FrameSeeker::open(const std::string& path, int streamIndex, const std::shared_ptr<const ProbedStreams>& known)
{
    auto file = TRY(InputFile::open(path, known));
    if (streamIndex < 0 || unsigned(streamIndex) >= file->context()->nb_streams)
        return makeMediaError(kMediaErrorNoImageAtTime, "The file has no such video stream", path);
    // A seeker serves thumbnails and the timeline, a picture at a time: its decoder
    // keeps the preview's few frame threads whatever the source's size.
    auto decoder = TRY(StreamDecoder::open(*file, streamIndex));
    return std::unique_ptr<FrameSeeker>(new FrameSeeker(std::move(file), std::move(decoder), streamIndex));
}

FrameSeeker::FrameSeeker(std::unique_ptr<InputFile> file, std::unique_ptr<StreamDecoder> decoder, int stream)
    : m_file(std::move(file))
    , m_decoder(std::move(decoder))
    , m_stream(stream)
    , m_packet(makePacket())
{
    m_wanted.assign(m_file->context()->nb_streams, false);
    m_wanted[size_t(stream)] = true;
}

MediaTime FrameSeeker::timeOf(const AVFrame* frame)
{
    MediaTime time = m_decoder->timeOf(frame);
    if (time.isNumeric())
        return time;
    // A picture without a time follows the previous one.
    if (m_current.frame) {
        MediaTime duration = m_decoder->durationOf(m_current.frame.get());
        return m_current.time + (duration.isNumeric() ? duration : MediaTime::make(1, 30));
    }
    return MediaTime::zero();
}

ErrorOr<void> FrameSeeker::seek(const MediaTime& time)
{
    // A failed seek leaves the demuxer where it was; decoding from there still works
    // when the time lies ahead, and from the top otherwise.
    if (m_file->seekTo(time, m_stream).isError())
        TRY(m_file->seekTo(MediaTime::zero(), m_stream));
    avcodec_flush_buffers(m_decoder->context());
    m_draining = false;
    m_drainedAlone = false;
    m_atEnd = false;
    m_current = {};
    m_lookahead = {};
    return {};
}

ErrorOr<FramePtr> FrameSeeker::nextPicture()
{
    while (true) {
        if (auto frame = TRY(m_decoder->receiveFrame()))
            return frame;
        if (m_draining) {
            m_atEnd = true;
            return FramePtr();
        }
        bool got = TRY(m_file->readPacket(m_packet.get(), m_wanted));
        TRY(m_decoder->sendPacket(got ? m_packet.get() : nullptr));
        av_packet_unref(m_packet.get());
        m_draining = !got;
    }
}

ErrorOr<FramePtr> FrameSeeker::keyPictureAlone()
{
    // A frame-threaded decoder gives its first picture only once every thread has a
    // packet: the pictures after the key frame would be decoded for nothing. Draining
    // right after the key frame's packet gives it alone; the drained decoder then
    // needs a seek (which flushes it) before it decodes on.
    bool got = TRY(m_file->readPacket(m_packet.get(), m_wanted));
    if (!got || !(m_packet->flags & AV_PKT_FLAG_KEY)) {
        av_packet_unref(m_packet.get());
        return FramePtr();
    }
    auto sent = m_decoder->sendPacket(m_packet.get());
    av_packet_unref(m_packet.get());
    TRY(sent);
    TRY(m_decoder->sendPacket(nullptr));
    m_drainedAlone = true;
    return m_decoder->receiveFrame();
}

ErrorOr<FrameSeeker::Picture> FrameSeeker::pictureAt(const MediaTime& requested, const MediaTime& before, const MediaTime& after)
{
    MediaTime time = requested < MediaTime::zero() ? MediaTime::zero() : requested;
    auto copy = [](const Picture& picture) -> ErrorOr<Picture> {
        FramePtr frame = refFrame(picture.frame.get());
        if (!frame)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        return Picture { std::move(frame), picture.time };
    };
    bool tolerant = (before.isValid() && before != MediaTime::zero()) || (after.isValid() && after != MediaTime::zero());
    if (tolerant) {
        if (auto key = nearestKeyFrame(stream(), time, before, after)) {
            if (m_current.frame && m_current.frame->key_frame && std::abs((m_current.time - *key).seconds()) < 1e-3)
                return copy(m_current);
            TRY(seek(*key));
            FramePtr frame = TRY(keyPictureAlone());
            if (!frame) {
                // The first packet gave no picture on its own: decode forward as usual.
                TRY(seek(*key));
                frame = TRY(nextPicture());
            }
            if (!frame)
                return makeMediaError(kMediaErrorNoImageAtTime, "The video has no picture at " + time.toString(), m_file->path());
            m_current = { std::move(frame), MediaTime() };
            m_current.time = timeOf(m_current.frame.get());
            return copy(m_current);
        }
    }
    // Going forward from the current picture is cheaper than seeking, unless a key
    // frame lies between it and the time.
    bool forward = m_current.frame && m_current.time <= time && !m_drainedAlone;
    if (forward) {
        auto key = nearestKeyFrame(stream(), time, MediaTime::positiveInfinity(), MediaTime::zero());
        if (key && *key > m_current.time)
            forward = false;
    }
    if (!forward)
        TRY(seek(time));
    while (true) {
        Picture next;
        if (m_lookahead.frame) {
            next = std::move(m_lookahead);
            m_lookahead = {};
        } else {
            FramePtr frame = TRY(nextPicture());
            if (!frame) {
                if (m_current.frame)
                    return copy(m_current); // past the last picture: it stays on screen
                return makeMediaError(kMediaErrorNoImageAtTime, "The video has no picture at " + time.toString(), m_file->path());
            }
            MediaTime at = timeOf(frame.get());
            next = { std::move(frame), at };
        }
        if (next.time > time) {
            if (m_current.frame) {
                m_lookahead = std::move(next);
                return copy(m_current);
            }
            m_current = std::move(next); // before the first picture: the first one shows
            return copy(m_current);
        }
        m_current = std::move(next);
    }
}

} // namespace tov::ff
