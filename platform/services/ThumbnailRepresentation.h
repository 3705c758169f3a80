#pragma once

// One picture a thumbnail generator made for a request: its kind and the image, at
// the request's scale. Immutable; any thread.

#include "platform/graphics/Image.h"
#include "platform/services/ThumbnailRequest.h"

#include <memory>

namespace tov {

struct ThumbnailRepresentation {
    ThumbnailRepresentationType type { ThumbnailRepresentationType::Thumbnail };
    std::shared_ptr<Image> image;
};

} // namespace tov
