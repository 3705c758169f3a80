/*
 * Makes each buffer afresh from the stored attributes; nothing is kept for reuse.
 */
#include "platform/media/PixelBufferPool.h"

#include "platform/media/MediaError.h"

namespace tov {

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(PixelBufferAttributes attributes)
{
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(std::move(attributes)));
}

ErrorOr<std::shared_ptr<PixelBuffer>> PixelBufferPool::createPixelBuffer() const
{
    // Without a pixel format BGRA32 is used; a width or height left at 0 fails in
    // PixelBuffer::create().
    auto buffer = TRY(PixelBuffer::create(m_attributes.width, m_attributes.height, m_attributes.pixelFormat.value_or(PixelFormat::BGRA32)));
    buffer->fillBlack();
    return buffer;
}

} // namespace tov
