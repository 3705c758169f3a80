#pragma once

// One stored file of an asset, as the platform describes it: its kind, the original
// file name as imported (case kept) and its size in bytes. Every asset of this
// library has exactly one resource: the file it was created from. Plain value.

#include "platform/photos/PhotosTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov {

class PhotoAsset;

class AssetResource {
public:
    AssetResourceType type { AssetResourceType::Photo };
    std::string assetLocalIdentifier;
    std::string originalFilename;
    std::string uniformTypeIdentifier;
    int64_t pixelWidth { 0 };
    int64_t pixelHeight { 0 };

    // Key-value reading as the platform allows it: "fileSize" is the byte count
    // (as decimal text), "originalFilename" the name; unknown keys read as "".
    std::string valueForKey(const std::string& key) const;
    uint64_t fileSize() const { return m_fileSize; }

    static std::vector<AssetResource> assetResourcesForAsset(const PhotoAsset& asset);

private:
    uint64_t m_fileSize { 0 };
};

} // namespace tov
