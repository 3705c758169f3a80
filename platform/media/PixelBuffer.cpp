/*
 * Wraps one FFmpeg frame, which a buffer owns from create() or wrap() until its destructor frees
 * it. The planes can be shared with other references to the same data, so the calls here that hand
 * out or fill writable pixels first make the frame writable, which copies the planes if they are
 * shared.
 */
#include "platform/media/PixelBuffer.h"

#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/PixelFormats.h"

#include <cstring>

namespace tov {

ErrorOr<std::shared_ptr<PixelBuffer>> PixelBuffer::create(int width, int height, PixelFormat format)
{
    if (width <= 0 || height <= 0)
        return makeMediaError(kMediaErrorOperationNotAllowed, "A pixel buffer needs a positive width and height");
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    // av_frame_get_buffer() works out the plane sizes from these three fields, so they come first.
    frame->width = width;
    frame->height = height;
    frame->format = ff::avPixelFormat(format);
    // 32-byte rows keep every SIMD path of swscale and the encoders aligned.
    int ret = av_frame_get_buffer(frame, 32);
    if (ret < 0) {
        av_frame_free(&frame);
        return ff::errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot allocate a pixel buffer");
    }
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(frame, format));
}

// The frame belongs to this call even when it fails: an unsupported format frees it and gives
// null, so the caller must not free it again.
std::shared_ptr<PixelBuffer> PixelBuffer::wrap(AVFrame* frame)
{
    auto format = ff::pixelFormatFromAV(AVPixelFormat(frame->format));
    if (!format) {
        av_frame_free(&frame);
        return nullptr;
    }
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(frame, *format));
}

PixelBuffer::PixelBuffer(AVFrame* frame, PixelFormat format)
    : m_frame(frame)
    , m_format(format)
{
}

PixelBuffer::~PixelBuffer() { av_frame_free(&m_frame); }

int PixelBuffer::width() const { return m_frame->width; }
int PixelBuffer::height() const { return m_frame->height; }
int PixelBuffer::planeCount() const { return m_format == PixelFormat::BGRA32 ? 1 : 3; }

// Making the frame writable can move the planes. Addresses and row sizes read earlier may then be
// out of date, so ask for bytesPerRowOfPlane() after this.
uint8_t* PixelBuffer::baseAddressOfPlane(int plane)
{
    if (plane < 0 || plane >= planeCount())
        return nullptr;
    // A buffer shared with someone else is copied before it is written to.
    if (av_frame_make_writable(m_frame) < 0)
        return nullptr;
    return m_frame->data[plane];
}

const uint8_t* PixelBuffer::baseAddressOfPlane(int plane) const
{
    return plane >= 0 && plane < planeCount() ? m_frame->data[plane] : nullptr;
}

size_t PixelBuffer::bytesPerRowOfPlane(int plane) const
{
    // Rows can be padded, so step by this value, not by the width.
    return plane >= 0 && plane < planeCount() ? size_t(m_frame->linesize[plane]) : 0;
}

void PixelBuffer::fillBlack()
{
    if (av_frame_make_writable(m_frame) < 0)
        return;
    ff::fillBlack(m_frame);
}

std::string PixelBuffer::colorPrimaries() const { return ff::primariesName(m_frame->color_primaries); }
std::string PixelBuffer::transferFunction() const { return ff::transferName(m_frame->color_trc); }
std::string PixelBuffer::yCbCrMatrix() const { return ff::matrixName(m_frame->colorspace); }

// Only the labels change; the pixels are not converted.
void PixelBuffer::setColorTags(const std::string& primaries, const std::string& transfer, const std::string& matrix)
{
    m_frame->color_primaries = ff::primariesFromName(primaries);
    m_frame->color_trc = ff::transferFromName(transfer);
    m_frame->colorspace = ff::matrixFromName(matrix);
}

} // namespace tov
