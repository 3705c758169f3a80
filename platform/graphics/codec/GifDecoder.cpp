/*
 * Decodes a GIF held in memory into one image per frame. decodeGif stacks a memory reader, a
 * demuxer and a decoder, feeds the stream's packets to the decoder, and lets drain turn the frames
 * that come out into images through imageFromFrame. A final flush collects what the decoder still
 * holds. The local owners are destroyed in reverse order of declaration, so the demuxer goes
 * before the I/O context it reads through.
 */
#include "platform/graphics/codec/CodecSupport.h"
#include "platform/graphics/codec/ImageCodecs.h"

#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

// GIFs go through FFmpeg's GIF demuxer and decoder, which hand over every frame
// already composed onto the full canvas (disposal methods applied). The demuxer
// also applies the browsers' rule for tiny delays: a delay under 2 centiseconds
// reads as 10 (its min_delay and default_delay options).

namespace tov::codec {

namespace {

// The whole animation must fit the same pixel budget as one still image.
constexpr int64_t kMaxAnimationPixels = kMaxImagePixels;
// FFmpeg reads through this much buffer at a time; GIF files are small.
constexpr int kIoBufferSize = 16 * 1024;
// Seconds, used when a frame carries no positive duration.
constexpr double kDefaultFrameDelay = 0.1;

// A cursor over the caller's bytes, which it does not own. position never exceeds size, so the
// subtraction in readMemory cannot wrap.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// FFmpeg's read callback: hands over at most capacity bytes and signals the end with AVERROR_EOF,
// not with a count of 0.
int readMemory(void* opaque, uint8_t* buffer, int capacity)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    const size_t left = reader->size - reader->position;
    if (left == 0)
        return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(capacity));
    std::memcpy(buffer, reader->data + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

int64_t seekMemory(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    // This is a query for the total size and must not move the position.
    if (whence == AVSEEK_SIZE)
        return static_cast<int64_t>(reader->size);
    int64_t base = 0;
    // AVSEEK_FORCE is a flag that may be combined with the origin, so it is masked off first.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<int64_t>(reader->position);
        break;
    case SEEK_END:
        base = static_cast<int64_t>(reader->size);
        break;
    default:
        return AVERROR(EINVAL);
    }
    const int64_t target = base + offset;
    // Seeking exactly to the end is allowed, and the next read then reports the end. A refused
    // seek leaves the position as it was.
    if (target < 0 || target > static_cast<int64_t>(reader->size))
        return AVERROR(EINVAL);
    reader->position = static_cast<size_t>(target);
    return target;
}

struct IoContextDeleter {
    void operator()(AVIOContext* io) const
    {
        // avio_context_free does not free the buffer. It is freed through the context because
        // FFmpeg may have replaced the one it was given.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatContextDeleter {
    void operator()(AVFormatContext* fmt) const { avformat_close_input(&fmt); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

Error gifError(const char* what, int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return imageError(ImageErrorCode::CorruptData, std::string("GIF data does not decode: ") + what + ": " + text);
}

// The frame's duration in ticks of the stream's time base; FFmpeg's field for it depends on the
// libavutil version.
int64_t frameDuration(const AVFrame* frame)
{
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}

// Copies a decoded frame (FFmpeg's native-endian RGB32 or a paletted frame, both
// straight alpha) into a premultiplied ARGB32 surface.
ErrorOr<std::shared_ptr<Image>> imageFromFrame(const AVFrame* frame, double scale)
{
    if (frame->format != AV_PIX_FMT_RGB32 && frame->format != AV_PIX_FMT_PAL8)
        return imageError(ImageErrorCode::CorruptData, "GIF decoder gave an unexpected pixel format");
    cairo_surface_t* surface = TRY(createArgbSurface(frame->width, frame->height));
    uint8_t* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < frame->height; ++y) {
        uint8_t* out = base + static_cast<size_t>(y) * stride;
        // The row offset is computed as a signed value because FFmpeg allows a negative linesize
        // for bottom-up frames.
        const uint8_t* in = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        if (frame->format == AV_PIX_FMT_RGB32) {
            // RGB32 is a native-endian word with alpha on top: cairo's layout.
            std::memcpy(out, in, static_cast<size_t>(frame->width) * 4);
        } else {
            // For a paletted frame data[0] holds one index per pixel and data[1] the table of
            // native-endian ARGB words, so a looked-up word has the same layout as an RGB32 pixel.
            const auto* palette = reinterpret_cast<const uint32_t*>(frame->data[1]);
            for (int x = 0; x < frame->width; ++x) {
                const uint32_t argb = palette[in[x]];
                std::memcpy(out + 4 * x, &argb, 4);
            }
        }
        premultiplyRow(out, frame->width);
    }
    // cairo must be told that the pixels were written directly, or it may go on using what it
    // cached about the surface.
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, scale);
}

} // namespace

ErrorOr<std::shared_ptr<Image>> decodeGif(std::span<const uint8_t> data, double scale)
{
    MemoryReader reader { data.data(), data.size(), 0 };
    // The buffer must come from FFmpeg's allocator, since FFmpeg may free or reallocate it.
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!ioBuffer)
        return imageError(ImageErrorCode::TooLarge, "out of memory");
    std::unique_ptr<AVIOContext, IoContextDeleter> io(
        avio_alloc_context(ioBuffer, kIoBufferSize, 0, &reader, readMemory, nullptr, seekMemory));
    // No context took over the buffer, so it has to be freed here.
    if (!io) {
        av_free(ioBuffer);
        return imageError(ImageErrorCode::TooLarge, "out of memory");
    }

    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat)
        return imageError(ImageErrorCode::TooLarge, "out of memory");
    // With the reader attached before opening, the input needs no file name, and the custom I/O
    // flag keeps avformat_close_input from closing a context that io owns.
    rawFormat->pb = io.get();
    rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context itself.
    int rc = avformat_open_input(&rawFormat, nullptr, av_find_input_format("gif"), nullptr);
    if (rc < 0)
        return gifError("cannot open", rc);
    // Ownership is taken only after a successful open, so a failed one is not freed twice.
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format(rawFormat);
    if (format->nb_streams < 1)
        return imageError(ImageErrorCode::CorruptData, "GIF data has no image");
    const AVStream* stream = format->streams[0];

    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_GIF);
    if (!decoder)
        return imageError(ImageErrorCode::UnknownFormat, "this FFmpeg has no GIF decoder");
    std::unique_ptr<AVCodecContext, CodecContextDeleter> codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return imageError(ImageErrorCode::TooLarge, "out of memory");
    if ((rc = avcodec_parameters_to_context(codec.get(), stream->codecpar)) < 0)
        return gifError("bad stream parameters", rc);
    // Checks the canvas size the demuxer reported before the decoder is opened. The cast makes the
    // multiplication 64-bit.
    if (static_cast<int64_t>(codec->width) * codec->height > kMaxImagePixels || codec->width > kMaxImageSide
        || codec->height > kMaxImageSide)
        return imageError(ImageErrorCode::TooLarge, "GIF canvas is too large");
    if ((rc = avcodec_open2(codec.get(), decoder, nullptr)) < 0)
        return gifError("cannot open the decoder", rc);

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame)
        return imageError(ImageErrorCode::TooLarge, "out of memory");

    std::vector<std::shared_ptr<Image>> frames;
    std::vector<double> delays;
    int64_t pixels = 0;
    const double timeBase = av_q2d(stream->time_base);
    // Set by drain to stop the read loop without reporting an error, so the frames decoded so far
    // are kept.
    bool truncated = false;

    // Takes out every frame the decoder has ready. EAGAIN means it wants another packet, and
    // AVERROR_EOF that the flush is complete; both are normal ends. It runs after each packet and
    // once more after the flush.
    auto drain = [&]() -> ErrorOr<void> {
        while (true) {
            const int r = avcodec_receive_frame(codec.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return {};
            // A broken frame after good ones ends the animation there, as viewers do.
            if (r < 0 && !frames.empty()) {
                truncated = true;
                return {};
            }
            if (r < 0)
                return gifError("cannot decode a frame", r);
            // The budget covers all frames together and is checked before the frame is copied.
            // With 1000 x 1000 frames, 134 fit into the 134217728 pixels and the 135th fails the
            // whole decode, even though good frames came before it.
            pixels += static_cast<int64_t>(frame->width) * frame->height;
            if (pixels > kMaxAnimationPixels) {
                av_frame_unref(frame.get());
                return imageError(ImageErrorCode::TooLarge, "GIF animation has too many pixels");
            }
            auto image = imageFromFrame(frame.get(), scale);
            // The duration must be read before the unref below, which resets the frame's fields.
            const int64_t ticks = frameDuration(frame.get());
            av_frame_unref(frame.get());
            if (image.isError())
                return image.releaseError();
            // Both lists grow together, because Image::animated returns null when their counts
            // differ.
            frames.push_back(image.releaseValue());
            // With a time base of 1/100 second, 7 ticks become 0.07 seconds.
            delays.push_back(ticks > 0 ? static_cast<double>(ticks) * timeBase : kDefaultFrameDelay);
        }
    };

    while (!truncated && (rc = av_read_frame(format.get(), packet.get())) >= 0) {
        // Packets of other streams are not sent; they count as success and are just released.
        const int sent = packet->stream_index == stream->index ? avcodec_send_packet(codec.get(), packet.get()) : 0;
        av_packet_unref(packet.get());
        // A packet the decoder rejects ends the animation if there are frames already, and is an
        // error only before the first one.
        if (sent < 0 && !frames.empty())
            break;
        if (sent < 0)
            return gifError("cannot decode a frame", sent);
        auto drained = drain();
        if (drained.isError())
            return drained.releaseError();
    }
    // A read error after at least one frame is tolerated in the same way; reaching the end of the
    // data is the normal exit.
    if (rc < 0 && rc != AVERROR_EOF && frames.empty())
        return gifError("cannot read", rc);
    // A null packet switches the decoder to draining, so that frames it held back come out in the
    // last drain.
    avcodec_send_packet(codec.get(), nullptr);
    auto drained = drain();
    if (drained.isError())
        return drained.releaseError();

    if (frames.empty())
        return imageError(ImageErrorCode::CorruptData, "GIF data holds no decodable frame");
    // A single frame becomes a still image, so isAnimated() is false and its delay is dropped.
    if (frames.size() == 1)
        return frames.front();
    return Image::animated(std::move(frames), std::move(delays));
}

} // namespace tov::codec
