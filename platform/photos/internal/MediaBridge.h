#pragma once

// The library's way into platform/media, kept in its own translation unit so that
// the photo library's other files need not see the media framework's headers (its
// geometry types share names with the graphics module's). Stateless; any thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/ProbedMedia.h"

#include <memory>
#include <string>

namespace tov {

class Asset;

namespace photos {

// Duration, display-oriented size (the preferred transform's quarter turns applied)
// and frame rate of a movie file; audio-only files read as audio.
ErrorOr<ProbedMedia> probeMovie(const std::string& path);
// A media asset over a stored file, for video requests.
std::shared_ptr<Asset> openMediaAsset(const std::string& path);

} // namespace photos
} // namespace tov
