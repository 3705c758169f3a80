#pragma once

// The first picture of a movie, upright (the track's display rotation applied), as an
// image: the poster the library shows for a video. Made by the media framework's image
// generator; failures come back in the photo library's domain, with the media error
// underneath. Stateless; any thread.

#include "platform/foundation/ErrorOr.h"

#include <memory>
#include <string>

namespace tov {

class Image;

namespace photos {

ErrorOr<std::shared_ptr<Image>> readPosterFrame(const std::string& path);

} // namespace photos
} // namespace tov
