#include "platform/photos/internal/PosterFrame.h"

#include "platform/graphics/Image.h"
#include "platform/photos/PhotosTypes.h"

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace tov::photos {

namespace {

Error posterError(const std::string& why)
{
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "No poster frame: " + why);
}

struct Handles {
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    AVPacket* packet { nullptr };
    AVFrame* frame { nullptr };
    SwsContext* scaler { nullptr };
    ~Handles()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// How to turn the stored picture upright, from the stream's display matrix.
ImageOrientation orientationOf(const AVStream* stream)
{
    size_t size = 0;
    auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t))
        return ImageOrientation::Up;
    double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise))
        return ImageOrientation::Up;
    // Showing it upright turns it the other way.
    int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    clockwise = ((clockwise % 360) + 360) % 360;
    switch (clockwise) {
    case 90:
        return ImageOrientation::Right;
    case 180:
        return ImageOrientation::Down;
    case 270:
        return ImageOrientation::Left;
    default:
        return ImageOrientation::Up;
    }
}

} // namespace

ErrorOr<std::shared_ptr<Image>> readPosterFrame(const std::string& path)
{
    Handles h;
    if (avformat_open_input(&h.format, path.c_str(), nullptr, nullptr) < 0)
        return posterError("the file does not open");
    if (avformat_find_stream_info(h.format, nullptr) < 0)
        return posterError("the streams cannot be read");
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(h.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return posterError("no video stream");
    AVStream* stream = h.format->streams[index];
    h.codec = avcodec_alloc_context3(decoder);
    if (!h.codec || avcodec_parameters_to_context(h.codec, stream->codecpar) < 0 || avcodec_open2(h.codec, decoder, nullptr) < 0)
        return posterError("the decoder does not open");
    h.packet = av_packet_alloc();
    h.frame = av_frame_alloc();

    bool decoded = false;
    bool flushing = false;
    // A damaged file must not keep us reading forever.
    for (int packets = 0; !decoded && packets < 1000;) {
        int received = avcodec_receive_frame(h.codec, h.frame);
        if (received == 0) {
            decoded = true;
            break;
        }
        if (received == AVERROR_EOF || (received != AVERROR(EAGAIN)))
            break;
        if (flushing)
            break;
        int read = av_read_frame(h.format, h.packet);
        if (read < 0) {
            avcodec_send_packet(h.codec, nullptr);
            flushing = true;
            continue;
        }
        if (h.packet->stream_index == index) {
            avcodec_send_packet(h.codec, h.packet);
            ++packets;
        }
        av_packet_unref(h.packet);
    }
    if (!decoded || h.frame->width <= 0 || h.frame->height <= 0)
        return posterError("no picture decodes");

    int width = h.frame->width;
    int height = h.frame->height;
    h.scaler = sws_getContext(width, height, static_cast<AVPixelFormat>(h.frame->format), width, height, AV_PIX_FMT_BGRA,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!h.scaler)
        return posterError("the picture's pixel format is not supported");
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    uint8_t* planes[4] = { pixels.data(), nullptr, nullptr, nullptr };
    int strides[4] = { width * 4, 0, 0, 0 };
    sws_scale(h.scaler, h.frame->data, h.frame->linesize, 0, height, planes, strides);
    // Video pictures are opaque; BGRA from swscale has alpha 255, so it is already
    // premultiplied.
    auto image = TRY(Image::fromPixels(width, height, pixels.data(), width * 4));
    auto oriented = Image::withScaleAndOrientation(image, 1.0, orientationOf(stream));
    return oriented->normalized();
}

} // namespace tov::photos
