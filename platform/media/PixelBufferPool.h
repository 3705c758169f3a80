#pragma once

// Hands out pixel buffers of one size and format, as described by a pixel
// buffer adaptor's source attributes. Buffers are reference-counted frames;
// a buffer a writer still holds is never handed out again. Thread-safe.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/PixelBuffer.h"

#include <memory>

namespace tov {

class PixelBufferPool {
public:
    static std::shared_ptr<PixelBufferPool> create(PixelBufferAttributes attributes);
    const PixelBufferAttributes& pixelBufferAttributes() const { return m_attributes; }
    // A buffer of the pool's size and format, filled with black.
    ErrorOr<std::shared_ptr<PixelBuffer>> createPixelBuffer() const;

private:
    explicit PixelBufferPool(PixelBufferAttributes attributes)
        : m_attributes(std::move(attributes))
    {
    }
    const PixelBufferAttributes m_attributes;
};

} // namespace tov
