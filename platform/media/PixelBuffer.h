#pragma once

// A picture in memory: planes of one of the layer's pixel formats plus colour
// tags. Backed by a reference-counted FFmpeg frame, so handing a buffer from a
// reader to a writer copies nothing. Not synchronised: one thread writes a
// buffer, then hands it on; readers may share it after that.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/MediaConstants.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AVFrame;

namespace tov {

class PixelBuffer {
public:
    // Allocates width × height pixels (zeroed planes are not promised; see fillBlack).
    static ErrorOr<std::shared_ptr<PixelBuffer>> create(int width, int height, PixelFormat format);
    // Takes over a frame whose format is one of PixelFormat's (internal use).
    static std::shared_ptr<PixelBuffer> wrap(AVFrame* frame);
    ~PixelBuffer();

    int width() const;
    int height() const;
    PixelFormat pixelFormat() const { return m_format; }
    int planeCount() const;
    uint8_t* baseAddressOfPlane(int plane);
    const uint8_t* baseAddressOfPlane(int plane) const;
    size_t bytesPerRowOfPlane(int plane) const;

    // Black in the buffer's format (video-range black for YUV, opaque black for BGRA).
    void fillBlack();

    // Colour tags (MediaConstants.h names; "" when untagged).
    std::string colorPrimaries() const;
    std::string transferFunction() const;
    std::string yCbCrMatrix() const;
    void setColorTags(const std::string& primaries, const std::string& transfer, const std::string& matrix);

    const AVFrame* frame() const { return m_frame; }
    AVFrame* frame() { return m_frame; }

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

private:
    PixelBuffer(AVFrame* frame, PixelFormat format);
    AVFrame* m_frame;
    PixelFormat m_format;
};

} // namespace tov
