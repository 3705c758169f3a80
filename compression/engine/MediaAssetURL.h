#pragma once

// The URL of a media-framework asset, reachable from files that also use the
// graphics module. platform/media and platform/graphics each define their own
// geometry types in namespace tov, so no source file may include both; this one
// function keeps the media header out of the album-saving code.

#include <string>

namespace tov {
class Asset;
}

namespace ZKMediaAssetURL {

std::string urlOfMediaAsset(const tov::Asset& asset);

} // namespace ZKMediaAssetURL
