#pragma once

// Appends pixel buffers (rather than sample buffers) to a video input, with a
// pool of buffers of the source attributes' size and format (32-bit BGRA unless
// the attributes say otherwise) for callers that draw their own frames. Each
// appended picture is stretched to the input's width × height by its encoder.
// Thread-safe; holds its input strongly.

#include "platform/media/AssetWriterInput.h"
#include "platform/media/MediaTime.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/PixelBufferPool.h"

#include <memory>

namespace tov {

class AssetWriterInputPixelBufferAdaptor {
public:
    static std::shared_ptr<AssetWriterInputPixelBufferAdaptor> create(std::shared_ptr<AssetWriterInput> input, PixelBufferAttributes sourcePixelBufferAttributes);

    const std::shared_ptr<AssetWriterInput>& assetWriterInput() const { return m_input; }
    const PixelBufferAttributes& sourcePixelBufferAttributes() const { return m_attributes; }
    // Null when the attributes have no size.
    std::shared_ptr<PixelBufferPool> pixelBufferPool() const { return m_pool; }
    bool appendPixelBufferWithPresentationTime(std::shared_ptr<PixelBuffer> pixelBuffer, MediaTime presentationTime);

private:
    AssetWriterInputPixelBufferAdaptor() = default;
    std::shared_ptr<AssetWriterInput> m_input;
    PixelBufferAttributes m_attributes;
    std::shared_ptr<PixelBufferPool> m_pool;
};

} // namespace tov
