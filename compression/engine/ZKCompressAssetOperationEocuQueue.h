#pragma once

// The one queue of compressions: picked asset models become operations that the
// compress driver runs strictly one after the other, in the order they were imported.
// The queue can be cancelled as a whole, and it posts "JX_NOTIFICATION_IMPORT_PHOTOS_DONE"
// on the main queue once each time it runs empty. Used from the main thread; the
// operations run on the platform's workers. Lives for the process (sharedQueue).

#include "frame/base/ZKSerialBatchQueue.h"

#include <memory>
#include <vector>

class ZKAssetEmslModel;
class ZKAssetModelCompressEocuUtil;

class ZKCompressAssetOperationEocuQueue {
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

    size_t operationCount() const { return m_batches->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_batches->operationQueue(); }

private:
    explicit ZKCompressAssetOperationEocuQueue(std::shared_ptr<ZKAssetModelCompressEocuUtil> driver);

    const std::shared_ptr<ZKAssetModelCompressEocuUtil> m_driver;
    const std::shared_ptr<ZKSerialBatchQueue> m_batches;
};
