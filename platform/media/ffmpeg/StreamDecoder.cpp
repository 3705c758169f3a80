/*
 * Wraps libavcodec's send and receive calls for one stream and converts frame times with the time
 * base copied from the file at opening. A caller takes frames until it gets null, sends one
 * packet, and repeats; after a null packet it keeps receiving until null comes back again.
 */
#include "platform/media/ffmpeg/StreamDecoder.h"

namespace tov::ff {

ErrorOr<std::unique_ptr<StreamDecoder>> StreamDecoder::open(const InputFile& file, int stream, unsigned frameThreads)
{
    CodecContextPtr context = TRY(file.openDecoder(stream, frameThreads));
    return std::unique_ptr<StreamDecoder>(new StreamDecoder(std::move(context), stream, file.stream(stream)->time_base, file.path()));
}

ErrorOr<void> StreamDecoder::sendPacket(const AVPacket* packet)
{
    int ret = avcodec_send_packet(m_context.get(), packet);
    // EAGAIN cannot happen while callers drain every frame before the next packet.
    if (ret < 0 && ret != AVERROR_EOF)
        return errorFromAV(ret, kMediaErrorDecodeFailed, "A sample could not be decoded", m_path);
    return {};
}

ErrorOr<FramePtr> StreamDecoder::receiveFrame()
{
    FramePtr frame = makeFrame();
    if (!frame)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    int ret = avcodec_receive_frame(m_context.get(), frame.get());
    // Both cases give null, so the caller must remember whether it has sent the null packet to
    // tell a hungry decoder from a finished one.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
        return FramePtr();
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorDecodeFailed, "A sample could not be decoded", m_path);
    return frame;
}

MediaTime StreamDecoder::timeOf(const AVFrame* frame) const
{
    // The best-effort timestamp comes first because libavcodec can fill it in when a frame's own
    // pts is missing.
    int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    return toMediaTime(ts, m_timeBase);
}

MediaTime StreamDecoder::durationOf(const AVFrame* frame) const
{
    if (frame->pkt_duration > 0)
        return toMediaTime(frame->pkt_duration, m_timeBase);
    return MediaTime::invalid();
}

} // namespace tov::ff
