/*
 * Reads the asset's URL where its full type is known.
 */
#include "compression/engine/MediaAssetURL.h"

#include "platform/media/Asset.h"

namespace ZKMediaAssetURL {

std::string urlOfMediaAsset(const tov::Asset& asset) { return asset.url(); }

} // namespace ZKMediaAssetURL
