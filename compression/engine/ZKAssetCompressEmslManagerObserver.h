#pragma once

// What the preview driver tells the compress screen: the preview started (called
// synchronously inside the request, on the main thread), the preview file is written
// (on the main queue, the model's destFilePath is the file), or it failed (on the
// main queue). Every method is optional (an empty default); observers are held weakly.

#include <memory>

class ZKAssetCompressEmslManager;
class ZKAssetEmslModel;

class ZKAssetCompressEmslManagerObserver {
public:
    virtual ~ZKAssetCompressEmslManagerObserver() = default;

    virtual void assetCompressManagerBrimvaleDidStartCompressAndTrim(const std::shared_ptr<ZKAssetCompressEmslManager>&) { }
    virtual void assetCompressManagerDidEndCompressAndTrim(const std::shared_ptr<ZKAssetCompressEmslManager>&, const std::shared_ptr<ZKAssetEmslModel>&) { }
    virtual void assetCompressManagerBrimvaleDidCompressAndTrimFailed(const std::shared_ptr<ZKAssetCompressEmslManager>&) { }
};
