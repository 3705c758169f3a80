#pragma once

// The one queue of compressions: picked asset models become operations that the
// compress driver runs strictly one after the other, in the order they were imported.
// The queue can be cancelled as a whole, and it posts "JX_NOTIFICATION_IMPORT_PHOTOS_DONE"
// on the main queue once each time it runs empty. Used from the main thread; the
// operations run on the platform's workers. Lives for the process (sharedQueue).

#include "platform/foundation/OperationQueue.h"

#include <memory>
#include <mutex>
#include <vector>

class ZKAssetEmslModel;
class ZKAssetModelCompressEocuUtil;

class ZKCompressAssetOperationEocuQueue : public std::enable_shared_from_this<ZKCompressAssetOperationEocuQueue> {
public:
    static constexpr const char* kImportPhotosDoneNotification = "JX_NOTIFICATION_IMPORT_PHOTOS_DONE";

    // Created on first use, thread-safely.
    static std::shared_ptr<ZKCompressAssetOperationEocuQueue> sharedQueue();
    // A queue of its own over driver (tests); the app uses sharedQueue().
    static std::shared_ptr<ZKCompressAssetOperationEocuQueue> create(std::shared_ptr<ZKAssetModelCompressEocuUtil> driver = nullptr);
    ~ZKCompressAssetOperationEocuQueue();

    // One operation per model, in array order; photos and videos may be mixed.
    void importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models);
    // Operations not started yet finish without work or report; the running video is
    // stopped, also while its source is still being fetched, and reports one failure.
    // A running photo completes as usual.
    void manualCancelAppOperation();

    size_t operationCount() const { return m_queue->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_queue; }

private:
    explicit ZKCompressAssetOperationEocuQueue(std::shared_ptr<ZKAssetModelCompressEocuUtil> driver);
    void observeOperationCount();
    void operationCountChanged();

    const std::shared_ptr<ZKAssetModelCompressEocuUtil> m_driver;
    const std::shared_ptr<tov::OperationQueue> m_queue;

    // Guarded by m_mutex. True once the current drain has been announced, so count
    // changes that race on different threads announce one drain once.
    std::mutex m_mutex;
    bool m_drainAnnounced { true };
};
