/*
 * Builds a thumbnail request whose inputs are cleaned once, in the constructor, so readers get
 * usable values; only the cancelled flag changes later, under the delivery mutex.
 */
#include "platform/services/ThumbnailRequest.h"

#include "platform/media/FileURL.h"

#include <cmath>

namespace tov {

std::shared_ptr<ThumbnailRequest> ThumbnailRequest::create(std::string fileURL, Size size, double scale, uint32_t representationTypes)
{
    return std::shared_ptr<ThumbnailRequest>(new ThumbnailRequest(std::move(fileURL), size, scale, representationTypes));
}

// The path is derived from the stored member because the parameter has already been moved from. A
// zero, negative or non-finite scale becomes 1.
ThumbnailRequest::ThumbnailRequest(std::string fileURL, Size size, double scale, uint32_t types)
    : m_fileURL(std::move(fileURL))
    , m_path(filePathFromURL(m_fileURL))
    , m_size(size)
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1)
    , m_types(types & kThumbnailRepresentationTypesAll)
{
}

Size ThumbnailRequest::maximumPixelSize() const
{
    // Rounds down: 33.5 points at scale 3 give 100 pixels. Unusable sides give 0.
    auto side = [&](double points) { return std::isfinite(points) && points > 0 ? std::floor(points * m_scale) : 0.0; };
    return { side(m_size.width), side(m_size.height) };
}

bool ThumbnailRequest::isCancelled() const
{
    std::lock_guard lock(m_deliveryMutex);
    return m_cancelled;
}

} // namespace tov
