#include "platform/media/ffmpeg/InputFile.h"

#include "platform/foundation/FileKind.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tov::ff {

namespace {

// The demuxer's I/O buffer, as large as FFmpeg's own file reading uses.
constexpr int kReadBufferSize = 32 * 1024;
// An export reader's frame threads for pictures up to this size.
constexpr int64_t kPixelsOf1080p = int64_t(1920) * 1088;
constexpr unsigned kExportFrameThreadsAt1080p = 4;

int readCallback(void* opaque, uint8_t* buffer, int size)
{
    int fd = *static_cast<int*>(opaque);
    while (true) {
        ssize_t n = ::read(fd, buffer, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

Error notAFile(const std::string& path, mode_t mode)
{
    return makeMediaError(kMediaErrorFileFormatNotRecognized, std::string("Not a media file: the path is ") + describeFileKind(mode) + ": " + path, path);
}

} // namespace

ErrorOr<std::unique_ptr<InputFile>> InputFile::open(const std::string& path, const std::shared_ptr<const ProbedStreams>& known)
{
    initialize();
    // Only regular files are read. A pipe would block the open until a writer comes,
    // a device could be read forever, and a folder or socket is no media at all. The
    // path is checked before opening (a socket cannot even be opened) and the opened
    // file again, so that a swap in between cannot slip a pipe in.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return makeMediaError(kMediaErrorNoSuchFile, "The file does not exist: " + path, path);
    if (!S_ISREG(info.st_mode))
        return notAFile(path, info.st_mode);
    std::unique_ptr<InputFile> file(new InputFile(path));
    file->m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file->m_fd < 0)
        return errorFromAV(AVERROR(errno), kMediaErrorFileFormatNotRecognized, "Cannot open media file", path);
    if (::fstat(file->m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return notAFile(path, info.st_mode);
    // Regular files never block; reads are plain blocking reads again.
    ::fcntl(file->m_fd, F_SETFL, ::fcntl(file->m_fd, F_GETFL) & ~O_NONBLOCK);

    // FFmpeg reads the descriptor checked above through our callbacks; the path still
    // goes to the probe, whose guess for raw streams uses the file name's extension.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferSize));
    if (!buffer)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    file->m_io.reset(avio_alloc_context(buffer, kReadBufferSize, 0, &file->m_fd, readCallback, nullptr, seekDescriptor));
    if (!file->m_io) {
        av_free(buffer);
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    raw->pb = file->m_io.get();
    // Frees raw on failure; the I/O context stays ours either way.
    int ret = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (ret < 0)
        return errorFromAV(ret == AVERROR_INVALIDDATA ? AVERROR_DEMUXER_NOT_FOUND : ret, kMediaErrorFileFormatNotRecognized, "Cannot open media file", path);
    file->m_format.reset(raw);
    if (known && known->applyTo(raw))
        return file;
    ret = avformat_find_stream_info(raw, nullptr);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorFileFailedToParse, "Cannot read the streams of the media file", path);
    file->m_probed = true;
    return file;
}

std::shared_ptr<const ProbedStreams> InputFile::probedStreams() const { return m_probed ? ProbedStreams::of(m_format.get()) : nullptr; }

InputFile::InputFile(std::string path)
    : m_path(std::move(path))
{
}

InputFile::~InputFile()
{
    // The demuxer reads through the I/O context, which reads the descriptor.
    m_format.reset();
    m_io.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

unsigned InputFile::exportFrameThreads(int streamIndex) const
{
    // Frame threads add a frame of latency and a picture of memory each. Four keep a
    // 1080p decode ahead of an export's encoder on 8 cores: six or eight were at most
    // 2% faster there and held 17 or 33 MB more. A larger picture costs its thread as
    // many times more as it has pixels while the encoder works at the output size: a
    // 4K H.264 source took two thirds of a 4K to 1080p export's CPU in its decoder,
    // and four frame threads (16 pictures a second each) held the export under
    // ffmpeg's pace with seven. Never more than the cores this process may run on: on
    // two, further frame threads only hold pictures.
    const AVCodecParameters* par = stream(streamIndex)->codecpar;
    int64_t pixels = int64_t(std::max(par->width, 0)) * std::max(par->height, 0);
    unsigned sizeFactor = unsigned(std::clamp<int64_t>((pixels + kPixelsOf1080p - 1) / kPixelsOf1080p, 1, 16));
    return std::min(kExportFrameThreadsAt1080p * sizeFactor, usableCores());
}

ErrorOr<CodecContextPtr> InputFile::openDecoder(int streamIndex, unsigned frameThreads) const
{
    const AVStream* st = stream(streamIndex);
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return makeMediaError(kMediaErrorDecoderNotFound, std::string("No decoder for ") + avcodec_get_name(st->codecpar->codec_id), m_path);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    int ret = avcodec_parameters_to_context(context.get(), st->codecpar);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorDecodeFailed, "Bad decoder parameters", m_path);
    context->pkt_timebase = st->time_base;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        context->thread_count = int(std::clamp(frameThreads, 1u, std::max(1u, usableCores())));
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    ret = avcodec_open2(context.get(), codec, nullptr);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorDecodeFailed, "Cannot open the decoder", m_path);
    return context;
}

ErrorOr<bool> InputFile::readPacket(AVPacket* packet, const std::vector<bool>& wanted)
{
    while (true) {
        int ret = av_read_frame(m_format.get(), packet);
        if (ret == AVERROR_EOF) {
            TRY(checkComplete(wanted));
            return false;
        }
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorDecodeFailed, "Cannot read from the media file", m_path);
        if (packet->stream_index < int(wanted.size()) && wanted[packet->stream_index]) {
            if (packet->flags & AV_PKT_FLAG_CORRUPT)
                return makeMediaError(kMediaErrorDecodeFailed, "The media file has a damaged sample", m_path);
            return true;
        }
        av_packet_unref(packet);
    }
}

ErrorOr<void> InputFile::checkComplete(const std::vector<bool>& wanted) const
{
    int64_t fileSize = avio_size(m_format->pb);
    if (fileSize <= 0)
        return {};
    for (unsigned i = 0; i < m_format->nb_streams && i < wanted.size(); ++i) {
        if (!wanted[i])
            continue;
        AVStream* st = m_format->streams[i];
        int count = avformat_index_get_entries_count(st);
        if (count <= 0)
            continue;
        // The demuxer stops quietly at the end of the bytes; the index still knows
        // where the last sample should have been, which tells a cut file apart.
        const AVIndexEntry* last = avformat_index_get_entry(st, count - 1);
        if (last && last->pos + last->size > fileSize)
            return makeMediaError(kMediaErrorDecodeFailed, "The media file ends before its last sample (it is truncated)", m_path);
    }
    return {};
}

ErrorOr<void> InputFile::seekTo(const MediaTime& time, int streamIndex)
{
    const AVStream* st = stream(streamIndex);
    const int64_t target = fromMediaTime(time, st->time_base);
    // The demuxer seeks by decoding time, but a key frame decoded before the target
    // may be shown after it: with B frames, or with the leading pictures that follow
    // an open-GOP key frame in the file yet come before it on screen. Decoding from
    // there would never give the picture on screen at the target, so while the key
    // frame found is shown too late, the one before it is taken. Each step goes one
    // group of pictures back; a few always do.
    constexpr int kMaxStepsBack = 8;
    int64_t ts = target;
    TRY(seekByDecodingTime(ts, streamIndex));
    PacketPtr packet = makePacket();
    for (int step = 0; step < kMaxStepsBack; ++step) {
        int ret;
        while ((ret = av_read_frame(m_format.get(), packet.get())) >= 0 && packet->stream_index != streamIndex)
            av_packet_unref(packet.get());
        if (ret < 0)
            break;
        int64_t shown = packet->pts;
        int64_t decoded = packet->dts;
        av_packet_unref(packet.get());
        bool tooLate = shown != AV_NOPTS_VALUE && decoded != AV_NOPTS_VALUE && shown > target && decoded <= ts;
        bool first = st->start_time != AV_NOPTS_VALUE && shown != AV_NOPTS_VALUE && shown <= st->start_time;
        if (!tooLate || first || seekByDecodingTime(decoded - 1, streamIndex).isError())
            break;
        ts = decoded - 1;
    }
    // Reading the key frame moved the demuxer past it.
    return seekByDecodingTime(ts, streamIndex);
}

ErrorOr<void> InputFile::seekByDecodingTime(int64_t ts, int streamIndex)
{
    int ret = avformat_seek_file(m_format.get(), streamIndex, INT64_MIN, ts, ts, AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        ret = av_seek_frame(m_format.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorDecodeFailed, "Cannot seek in the media file", m_path);
    return {};
}

} // namespace tov::ff
