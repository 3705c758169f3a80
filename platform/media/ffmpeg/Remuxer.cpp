/*
 * Copies audio and video packets from one file into another container, changing their timestamps
 * but not their data. remux() maps the kept streams to output indexes, describes each to the
 * output and seeks; one loop then cuts packets to the time range, holds them until a common shift
 * is known and writes them. The output is finished last. canRemuxInto() answers beforehand whether
 * the container takes the codecs, and picks streams by the same test as remux().
 */
#include "platform/media/ffmpeg/Remuxer.h"

#include "platform/media/MediaConstants.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/OutputFile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tov::ff {

namespace {

bool isCopiedStream(const AVStream* st)
{
    auto type = st->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO)
        return true;
    // Cover art is stored as a one-picture video stream; it is not a track.
    return type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Null for a file type that has no muxer here; canRemuxInto() then answers false without opening
// the file.
const char* muxerNameFor(const std::string& fileType)
{
    if (fileType == kFileTypeQuickTimeMovie)
        return "mov";
    if (fileType == kFileTypeMPEG4 || fileType == kFileTypeAppleM4V || fileType == kFileTypeAppleM4A)
        return "mp4";
    if (fileType == kFileType3GPP)
        return "3gp";
    if (fileType == kFileType3GPP2)
        return "3g2";
    return nullptr;
}

} // namespace

bool canRemuxInto(const std::string& sourcePath, const std::string& fileType)
{
    const char* muxer = muxerNameFor(fileType);
    if (!muxer)
        return false;
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    auto file = InputFile::open(sourcePath);
    if (!format || file.isError())
        return false;
    bool any = false;
    for (unsigned i = 0; i < file.value()->context()->nb_streams; ++i) {
        const AVStream* st = file.value()->stream(int(i));
        if (!isCopiedStream(st))
            continue;
        // The query gives 1 for a codec the container can store, 0 for one it cannot and a
        // negative value when FFmpeg does not know. The last two both refuse the file.
        if (avformat_query_codec(format, st->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            return false;
        any = true;
    }
    // Still false when the file has no stream to copy, a case remux() refuses with an error.
    return any;
}

ErrorOr<void> remux(const RemuxRequest& request, std::stop_token stop, const std::function<void(double)>& progress)
{
    auto input = TRY(InputFile::open(request.sourcePath));
    AVFormatContext* in = input->context();
    // Maps input stream to output stream, -1 for one left out. Streams of video, data and audio
    // give 0, -1, 1 and a count of 2.
    std::vector<int> outputIndex(in->nb_streams, -1);
    int count = 0;
    int videoStream = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (!isCopiedStream(in->streams[i]))
            continue;
        outputIndex[i] = count++;
        if (videoStream < 0 && in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            videoStream = int(i);
    }
    if (count == 0)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The file has no audio or video to export", request.sourcePath);

    auto output = TRY(OutputFile::create(request.outputPath, request.fileType, request.optimizeForNetworkUse, {}, count));
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (outputIndex[i] >= 0)
            TRY(output->streamReadyCopy(outputIndex[i], in->streams[i]));
    }

    MediaTime start = request.timeRange.start.isNumeric() ? request.timeRange.start : MediaTime::zero();
    MediaTime end = request.timeRange.end();
    double startSeconds = start.seconds();
    // An open-ended range runs to the file's duration, which FFmpeg counts in microseconds. A
    // range from 10 s in a 60 s file gives 50. The total only scales the progress; at zero or
    // below, nothing is reported before the final 1.0.
    double total = end.isNumeric() ? end.seconds() - startSeconds : double(in->duration) / AV_TIME_BASE - startSeconds;
    if (start > MediaTime::zero())
        (void)input->seekTo(start, videoStream >= 0 ? videoStream : 0); // on failure copying starts at the top; early packets are dropped

    std::vector<bool> wanted(in->nb_streams, false);
    for (unsigned i = 0; i < in->nb_streams; ++i)
        wanted[i] = outputIndex[i] >= 0;
    // Without a start everything is copied, also audio priming before zero.
    std::vector<bool> started(in->nb_streams, start <= MediaTime::zero());
    // Marks streams that have reached the range's end. Reading stops early only once all copied
    // streams are marked, so one that ends sooner does not cut off the others.
    std::vector<bool> finished(in->nb_streams, false);
    auto allFinished = [&] {
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            if (outputIndex[i] >= 0 && !finished[i])
                return false;
        }
        return true;
    };
    // Every stream is shifted by the earliest kept time so that the copy starts at
    // zero; packets wait until the video's first key frame fixes that time.
    std::optional<double> shiftSeconds;
    if (start <= MediaTime::zero())
        shiftSeconds = 0.0;
    std::vector<PacketPtr> waiting;
    double lastReported = -1;
    // Both timestamps move by the same amount, converted to the stream's own time base: 2 s is
    // 180000 ticks at 1/90000. Missing timestamps stay missing.
    auto write = [&](AVPacket* p) -> ErrorOr<void> {
        AVStream* st = in->streams[p->stream_index];
        if (*shiftSeconds != 0) {
            int64_t shift = av_rescale_q(int64_t(*shiftSeconds * AV_TIME_BASE), AV_TIME_BASE_Q, st->time_base);
            if (p->pts != AV_NOPTS_VALUE)
                p->pts -= shift;
            if (p->dts != AV_NOPTS_VALUE)
                p->dts -= shift;
        }
        // The position is a byte offset in the source file and means nothing in the new one; -1
        // marks it as unknown.
        p->pos = -1;
        return output->writePacket(outputIndex[size_t(p->stream_index)], p, st->time_base);
    };
    PacketPtr packet = makePacket();
    while (true) {
        if (stop.stop_requested())
            return makeMediaError(kMediaErrorOperationCancelled, "The export was cancelled", request.outputPath);
        bool got = TRY(input->readPacket(packet.get(), wanted));
        if (!got)
            break;
        int index = packet->stream_index;
        AVStream* st = in->streams[index];
        double pts = packet->pts != AV_NOPTS_VALUE ? double(packet->pts) * av_q2d(st->time_base) : 0;
        double duration = double(packet->duration) * av_q2d(st->time_base);
        bool isVideo = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        // The range's end is exclusive: a packet that starts exactly there is dropped.
        if (end.isNumeric() && pts >= end.seconds()) {
            finished[size_t(index)] = true;
            av_packet_unref(packet.get());
            if (allFinished())
                break;
            continue;
        }
        // Audio that overlaps the start is kept whole: for a range from 10 s, a packet from 9.99
        // to 10.01 s is copied. Once a stream has started, its later packets skip this test.
        if (!started[size_t(index)]) {
            // Video may only start on a key frame; audio drops what ends before the range.
            bool usable = isVideo ? (packet->flags & AV_PKT_FLAG_KEY) != 0 : pts + duration > startSeconds;
            if (!usable) {
                av_packet_unref(packet.get());
                continue;
            }
            started[size_t(index)] = true;
        }
        if (progress && total > 0) {
            double fraction = std::clamp((pts - startSeconds) / total, 0.0, 1.0);
            // Starting from -1, the first packet that gets here always reports. After that a call
            // needs a gain of 0.01, so pictures stored out of display order never move the
            // progress back.
            if (fraction - lastReported >= 0.01) {
                lastReported = fraction;
                progress(fraction);
            }
        }
        if (shiftSeconds) {
            TRY(write(packet.get()));
            av_packet_unref(packet.get());
            continue;
        }
        // The shift is not known yet, so the data moves into a packet of its own, which leaves the
        // loop's packet blank for the next read.
        PacketPtr held = makePacket();
        if (!held)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        av_packet_move_ref(held.get(), packet.get());
        waiting.push_back(std::move(held));
        // Without a video stream the first held packet settles the shift at once. With one, the
        // limit of 512 packets bounds the memory used while waiting for a key frame.
        if (videoStream >= 0 && !started[size_t(videoStream)] && waiting.size() < 512)
            continue;
        // Decode time is preferred, as it comes no later than display time. For a range from 10 s
        // with a key frame at 8 s and audio from 9.99 s, the shift is 8: video starts at 0 and
        // audio at 1.99.
        double earliest = 0;
        bool first = true;
        for (const auto& p : waiting) {
            AVRational tb = in->streams[p->stream_index]->time_base;
            int64_t t = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            double seconds = double(t) * av_q2d(tb);
            earliest = first ? seconds : std::min(earliest, seconds);
            first = false;
        }
        shiftSeconds = earliest;
        for (auto& p : waiting)
            TRY(write(p.get()));
        waiting.clear();
    }
    if (!shiftSeconds) {
        shiftSeconds = 0.0;
        for (auto& p : waiting)
            TRY(write(p.get()));
    }
    // TRY returns on the first error, so 1.0 is reported only after every write and finish() have
    // succeeded.
    TRY(output->finish());
    if (progress)
        progress(1.0);
    return {};
}

} // namespace tov::ff
