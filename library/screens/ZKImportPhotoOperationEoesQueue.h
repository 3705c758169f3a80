#pragma once

// The shared queue that copies photo-library assets into a library folder one at a
// time, and posts "JX_NOTIFICATION_IMPORT_PHOTOS_DONE" on the main queue each time it
// has run empty. Filled on the main thread; lives for the process.

#include "library/screens/ZKBatchOperationEoesQueue.h"
#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <string>
#include <vector>

class ZKImportPhotoOperationEoesQueue : public ZKBatchOperationEoesQueue {
public:
    using Assets = std::vector<std::shared_ptr<const tov::PhotoAsset>>;

    static std::shared_ptr<ZKImportPhotoOperationEoesQueue> sharedQueue();

    // One operation per image asset, then one per video asset, in array order, as one
    // batch. An empty import posts nothing.
    void importPhotoAssetsVideoAssetsToFolder(const Assets& imageAssets, const Assets& videoAssets, const std::string& folder);

private:
    ZKImportPhotoOperationEoesQueue();
    void queueDidDrain() override;
};
