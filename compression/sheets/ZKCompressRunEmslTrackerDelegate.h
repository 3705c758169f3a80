#pragma once

// What a compress run tells its screen, on the main thread: an item started (the
// first start of a run brings the HUD up), progress of the running item, and the end
// of the run with the models that succeeded, in finishing order (none after a cancel
// or when every item failed).

#include <cstdint>
#include <memory>
#include <vector>

class ZKAssetEmslModel;

class ZKCompressRunEmslTrackerDelegate {
public:
    virtual ~ZKCompressRunEmslTrackerDelegate() = default;
    virtual void compressRunDidStartItem(int64_t started, int64_t total) = 0;
    virtual void compressRunProgress(float fraction) = 0;
    virtual void compressRunDidEnd(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& successes, bool cancelled) = 0;
};
