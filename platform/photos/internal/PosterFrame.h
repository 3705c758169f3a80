#pragma once

// The first picture of a movie, upright (the track's display rotation applied), as an
// image: the poster the library shows for a video. Decoded with FFmpeg directly.
// FIXME: use the media framework's image generator once it exists.
// Stateless; any thread.

#include "platform/foundation/ErrorOr.h"

#include <memory>
#include <string>

namespace tov {

class Image;

namespace photos {

ErrorOr<std::shared_ptr<Image>> readPosterFrame(const std::string& path);

} // namespace photos
} // namespace tov
