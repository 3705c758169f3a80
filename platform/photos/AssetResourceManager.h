#pragma once

// Hands out the stored bytes of an asset resource: writes them to a new file (never
// overwriting; a partial file is removed on failure) or reads them into memory. A
// cloud-only item is "downloaded" first when network access is allowed, else the
// request fails with the in-cloud error. Completions run on the library's callback
// queue. One default manager per process.

#include "platform/foundation/Error.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/ImageRequestOptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class ImageManager;

struct AssetResourceRequestOptions {
    bool networkAccessAllowed { false };
    // Called on the library's callback queue with 0..1.
    std::function<void(double progress)> progressHandler;
};

class AssetResourceManager {
public:
    static std::shared_ptr<AssetResourceManager> defaultManager();

    void writeDataForAssetResource(const AssetResource& resource, const std::string& destinationPath,
        const AssetResourceRequestOptions& options, std::function<void(std::optional<Error> error)> completion);

private:
    AssetResourceManager();
    std::shared_ptr<ImageManager> m_requests;
};

} // namespace tov
