#pragma once

// The library's own prober: recognises the kind from the bytes, decodes images fully
// with platform/graphics (so a corrupt photo is refused) and probes movies with
// platform/media, then adds the creation date and location from the file's metadata
// (MediaMetadataReader). Stateless; safe from any thread.

#include "platform/photos/MediaProber.h"

namespace tov {

class DefaultMediaProber final : public MediaProber {
public:
    ErrorOr<ProbedMedia> probe(const std::string& path) override;
};

} // namespace tov
