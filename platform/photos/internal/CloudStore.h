#pragma once

// The stand-in for the system's cloud storage: an asset kept only in the cloud has
// its file in the library's offloaded/ folder instead of media/, and its row says so.
// Moves a file and its row together under the index's write lock, so another process
// never sees one without the other. The library's change queue (or its open) only.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/internal/AssetRecord.h"

#include <set>
#include <string>

namespace tov {

class PhotoIndex;

namespace photos {

class CloudStore {
public:
    // root: the library folder, with media/ and offloaded/ in it.
    CloudStore(PhotoIndex& index, std::string root);

    // Where the asset's file lies now.
    std::string storedFilePath(const AssetRecord& record) const;
    // Brings every asset to the place the settings want: in the cloud when
    // everything is, or when its original name is listed (names match in any case).
    ErrorOr<void> applySettings(bool everything, const std::set<std::string>& originalFilenames);
    // IdentifierNotFound for an unknown asset; nothing moves when it is already there.
    ErrorOr<void> setCloudOnly(const std::string& localIdentifier, bool cloudOnly);

private:
    ErrorOr<void> moveFile(const AssetRecord& record, bool toCloud);
    ErrorOr<void> setStoredInCloud(AssetRecord record, bool cloudOnly);

    PhotoIndex& m_index;
    const std::string m_root;
};

} // namespace photos

} // namespace tov
