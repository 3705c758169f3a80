/*
 * Reads a finished clip back into a FileInfo by two routes: a plain search of its bytes for the
 * brand and colour box, and FFmpeg for the streams. The order inside inspect matters: stream
 * parameters first, then one pass over the packets, then a decode of the first picture per video
 * stream, which has to seek back because that pass stops at the end of the file. A file that does
 * not open fails the current test and comes back with no streams.
 */
#include "MediaProbe.h"

#include "platform/foundation/StagedFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tov::test {

// Counts payload only, not the container's own boxes; a stream without packets gives 0.
int64_t StreamInfo::totalBytes() const
{
    int64_t total = 0;
    for (const auto& p : packets)
        total += p.size;
    return total;
}

// True for whatever stat can reach, folders and sockets included, not just regular files.
bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool isBeingWritten(const std::string& path)
{
    std::filesystem::path target(path);
    // For out.mp4 the suffix is -out.mp4; the dash keeps a name ending in -about.mp4 from
    // matching.
    std::string suffix = "-" + target.filename().string();
    std::error_code error;
    // Passing the error code makes a folder that cannot be opened an empty loop, and so false,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        std::string name = entry.path().filename().string();
        if (StagedFile::isStagingName(name) && name.ends_with(suffix))
            return true;
    }
    return false;
}

namespace {

void readBoxes(const std::string& path, FileInfo& info)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A box starts with a 4-byte size and then its type, so the first type sits at offset 4 and
    // the brand at 8.
    if (bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0)
        info.majorBrand = bytes.substr(8, 4);
    size_t at = bytes.find("colr");
    // Counted from the type, the kind is at 4 and the codes at 8, 10 and 12, so the last byte read
    // is at + 13. A shorter tail leaves the defaults.
    if (at == std::string::npos || at + 14 > bytes.size())
        return;
    // The codes are big-endian: bytes 0 and 9 give 9. The casts keep a byte above 127 from turning
    // negative.
    auto u16 = [&](size_t i) { return (uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1]); };
    info.colrKind = bytes.substr(at + 4, 4);
    info.colrPrimaries = u16(at + 8);
    info.colrTransfer = u16(at + 10);
    info.colrMatrix = u16(at + 12);
}

void decodeFirstPicture(AVFormatContext* format, int index, StreamInfo& info)
{
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    // Forget the container's colour so the picture shows the bitstream's own.
    ctx->color_primaries = AVCOL_PRI_UNSPECIFIED;
    ctx->color_trc = AVCOL_TRC_UNSPECIFIED;
    ctx->colorspace = AVCOL_SPC_UNSPECIFIED;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    av_seek_frame(format, index, 0, AVSEEK_FLAG_BACKWARD);
    bool got = false;
    while (!got && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0)
            got = avcodec_receive_frame(ctx, frame) >= 0;
        av_packet_unref(packet);
    }
    // A decoder may hold its first picture back until more packets come. If the stream ends before
    // that, the null packet makes it hand over what it holds.
    if (!got) {
        avcodec_send_packet(ctx, nullptr);
        got = avcodec_receive_frame(ctx, frame) >= 0;
    }
    if (got) {
        info.bitstreamPrimaries = frame->color_primaries;
        info.bitstreamTransfer = frame->color_trc;
        info.bitstreamMatrix = frame->colorspace;
        // 10-bit samples are brought to the 8-bit scale, so 940 reads as 235 and tests can compare
        // both depths alike.
        int shift = frame->format == AV_PIX_FMT_YUV420P10LE ? 2 : 0;
        auto at = [&](int plane, int x, int y) {
            const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
            return shift ? reinterpret_cast<const uint16_t*>(row)[x] >> shift : row[x];
        };
        info.cornerY = at(0, 2, 2);
        // Chroma has half the luma's width and height here, so (1, 1) covers luma (2, 2).
        info.cornerCb = at(1, 1, 1);
        info.cornerCr = at(2, 1, 1);
        // The clone holds its own reference to the pixels, so the picture outlives the frame freed
        // below.
        info.picture = std::shared_ptr<const AVFrame>(av_frame_clone(frame), [](const AVFrame* kept) {
            AVFrame* owned = const_cast<AVFrame*>(kept);
            av_frame_free(&owned);
        });
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
}

} // namespace

FileInfo inspect(const std::string& path)
{
    FileInfo info;
    readBoxes(path, info);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return info;
    }
    avformat_find_stream_info(format, nullptr);
    info.streams.resize(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        StreamInfo& s = info.streams[i];
        s.type = st->codecpar->codec_type;
        s.codec = st->codecpar->codec_id;
        s.codecTag = st->codecpar->codec_tag;
        s.profile = st->codecpar->profile;
        s.width = st->codecpar->width;
        s.height = st->codecpar->height;
        s.pixelFormat = st->codecpar->format;
        s.channels = st->codecpar->ch_layout.nb_channels;
        s.sampleRate = st->codecpar->sample_rate;
        // Durations count in the stream's time base; an unknown one is negative in FFmpeg and
        // becomes 0.
        s.durationSeconds = st->duration > 0 ? st->duration * av_q2d(st->time_base) : 0;
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        uint32_t hash = 2166136261u;
        for (int i = 0; i < packet->size; ++i)
            hash = (hash ^ packet->data[i]) * 16777619u;
        info.streams[size_t(packet->stream_index)].packets.push_back({ packet->pts, packet->dts, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0, hash });
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (info.streams[i].type == AVMEDIA_TYPE_VIDEO)
            decodeFirstPicture(format, int(i), info.streams[i]);
    }
    avformat_close_input(&format);
    return info;
}

} // namespace tov::test
