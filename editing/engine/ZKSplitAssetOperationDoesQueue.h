#pragma once

// The one queue of split segments: segment models become operations that the split
// exporter runs strictly one after the other, in list order. It posts
// "JX_NOTIFICATION_IMPORT_PHOTOS_DONE" on the main queue once each time it runs
// empty, also when every segment failed. Used from the main thread; the operations
// run on the platform's workers. Lives for the process (sharedQueue).

#include "platform/foundation/OperationQueue.h"

#include <memory>
#include <mutex>
#include <vector>

class ZKAssetEmslModel;
class ZKAssetModelSplitVideoEmslUtil;

class ZKSplitAssetOperationDoesQueue : public std::enable_shared_from_this<ZKSplitAssetOperationDoesQueue> {
public:
    // Created on first use, thread-safely.
    static std::shared_ptr<ZKSplitAssetOperationDoesQueue> sharedQueue();
    // A queue of its own over exporter (tests); the app uses sharedQueue().
    static std::shared_ptr<ZKSplitAssetOperationDoesQueue> create(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter = nullptr);
    ~ZKSplitAssetOperationDoesQueue();

    // One video operation per model, in list order, the position as the segment index.
    void importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models);

    size_t operationCount() const { return m_queue->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_queue; }

private:
    explicit ZKSplitAssetOperationDoesQueue(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter);
    void observeOperationCount();
    void operationCountChanged();

    const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> m_exporter;
    const std::shared_ptr<tov::OperationQueue> m_queue;

    // Guarded by m_mutex. True once the current drain has been announced, so count
    // changes that race on different threads announce one drain once.
    std::mutex m_mutex;
    bool m_drainAnnounced { true };
};
