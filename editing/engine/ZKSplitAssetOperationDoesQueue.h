#pragma once

// The one queue of split segments: segment models become operations that the split
// exporter runs strictly one after the other, in list order. It posts
// "JX_NOTIFICATION_IMPORT_PHOTOS_DONE" on the main queue once each time it runs
// empty, also when every segment failed. Used from the main thread; the operations
// run on the platform's workers. Lives for the process (sharedQueue).

#include "frame/base/ZKSerialBatchQueue.h"

#include <memory>
#include <vector>

class ZKAssetEmslModel;
class ZKAssetModelSplitVideoEmslUtil;

class ZKSplitAssetOperationDoesQueue {
public:
    // Created on first use, thread-safely.
    static std::shared_ptr<ZKSplitAssetOperationDoesQueue> sharedQueue();
    // A queue of its own over exporter (tests); the app uses sharedQueue().
    static std::shared_ptr<ZKSplitAssetOperationDoesQueue> create(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter = nullptr);
    ~ZKSplitAssetOperationDoesQueue();

    // One video operation per model, in list order, the position as the segment index.
    void importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models);

    size_t operationCount() const { return m_batches->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_batches->operationQueue(); }

private:
    explicit ZKSplitAssetOperationDoesQueue(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter);

    const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> m_exporter;
    const std::shared_ptr<ZKSerialBatchQueue> m_batches;
};
