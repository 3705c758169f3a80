#pragma once

// Writes one photo-library asset into a library folder as an ordinary file named after
// the asset's original file name (its last component only), made unique: an image as
// its stored bytes, a video as a pass-through export into a QuickTime movie. Assets
// kept only in the cloud are downloaded first. A failed write or export leaves no
// file, even after a kill (images are renamed in whole, videos are staged by the
// export). Completions run on the photo library's or the export's background queues.

#include "platform/photos/PhotoAsset.h"

#include <functional>
#include <memory>
#include <string>

class ZKPhotoImportEoesUtil {
public:
    using Complete = std::function<void(bool success)>;

    static void writeImageResurceToFolderComplete(const std::shared_ptr<const tov::PhotoAsset>& asset, const std::string& folder, Complete complete);
    // With no export session from the photo library, completes with false.
    static void writeVideoResourceToFolderComplete(const std::shared_ptr<const tov::PhotoAsset>& asset, const std::string& folder, Complete complete);

    // folder/<last component of the first resource's original name>, made unique;
    // nothing when the asset has no resource.
    static std::optional<std::string> destinationPathForAsset(const tov::PhotoAsset& asset, const std::string& folder);
};
