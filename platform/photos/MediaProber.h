#pragma once

// Reads the facts the library needs from a media file, failing with a clear error
// for a file that is not media it can take (corrupt, truncated, unknown kind). The
// library's own prober (DefaultMediaProber) is used unless the configuration names
// another. Called on the library's change queue or an importer's thread; an
// implementation must be safe to call from several threads.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/ProbedMedia.h"

#include <string>

namespace tov {

class MediaProber {
public:
    virtual ~MediaProber() = default;
    virtual ErrorOr<ProbedMedia> probe(const std::string& path) = 0;
};

} // namespace tov
