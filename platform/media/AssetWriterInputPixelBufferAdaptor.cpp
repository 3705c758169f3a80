/*
 * Wraps pixel buffers as samples for a writer input and offers a matching buffer pool when the
 * size is known.
 */
#include "platform/media/AssetWriterInputPixelBufferAdaptor.h"

#include "platform/media/SampleBuffer.h"

namespace tov {

std::shared_ptr<AssetWriterInputPixelBufferAdaptor> AssetWriterInputPixelBufferAdaptor::create(std::shared_ptr<AssetWriterInput> input, PixelBufferAttributes attributes)
{
    auto adaptor = std::shared_ptr<AssetWriterInputPixelBufferAdaptor>(new AssetWriterInputPixelBufferAdaptor());
    adaptor->m_input = std::move(input);
    // Filled in before the attributes are stored, so the getter and the pool agree on the format.
    if (!attributes.pixelFormat)
        attributes.pixelFormat = PixelFormat::BGRA32;
    adaptor->m_attributes = attributes;
    if (attributes.width > 0 && attributes.height > 0)
        adaptor->m_pool = PixelBufferPool::create(attributes);
    return adaptor;
}

bool AssetWriterInputPixelBufferAdaptor::appendPixelBufferWithPresentationTime(std::shared_ptr<PixelBuffer> pixelBuffer, MediaTime presentationTime)
{
    // Refused here with false, before the input is asked, so the writer's status is untouched.
    if (!pixelBuffer || !m_input)
        return false;
    return m_input->appendSampleBuffer(SampleBuffer::createForImage(std::move(pixelBuffer), presentationTime, MediaTime::invalid()));
}

} // namespace tov
