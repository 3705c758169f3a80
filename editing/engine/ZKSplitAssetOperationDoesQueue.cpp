/*
 * Turns a list of segment models into operations and passes them as one batch to a serial batch
 * queue. The exporter chosen at construction is shared by the operations made here. When the batch
 * queue reports that it has drained, a notification is posted through the main queue.
 */
#include "editing/engine/ZKSplitAssetOperationDoesQueue.h"

#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"
#include "editing/engine/ZKSplitAssetDoesOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

std::shared_ptr<ZKSplitAssetOperationDoesQueue> ZKSplitAssetOperationDoesQueue::sharedQueue()
{
    static std::shared_ptr<ZKSplitAssetOperationDoesQueue> instance = create();
    return instance;
}

std::shared_ptr<ZKSplitAssetOperationDoesQueue> ZKSplitAssetOperationDoesQueue::create(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter)
{
    return std::shared_ptr<ZKSplitAssetOperationDoesQueue>(new ZKSplitAssetOperationDoesQueue(std::move(exporter)));
}

ZKSplitAssetOperationDoesQueue::ZKSplitAssetOperationDoesQueue(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter)
    : m_exporter(exporter ? std::move(exporter) : ZKAssetModelSplitVideoEmslUtil::shareInstance())
    // The same drained notification as the compression queue's: the screens that
    // listen for it do not care which queue ran empty.
    , m_batches(ZKSerialBatchQueue::create("ZKSplitAssetOperationDoesQueue", [] {
        // The hop to main frees observers from depending on the thread that reports the drain.
        tov::DispatchQueue::main()->async(
            [] { tov::NotificationCenter::defaultCenter()->postNotificationName(ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification); });
    }))
{
}

ZKSplitAssetOperationDoesQueue::~ZKSplitAssetOperationDoesQueue() = default;

// Indices start at 0 again with each call, so three models get 0, 1 and 2, and the next list
// begins at 0. A null model keeps its place and index; its operation finishes without exporting.
void ZKSplitAssetOperationDoesQueue::importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models)
{
    std::vector<std::shared_ptr<tov::Operation>> operations;
    operations.reserve(models.size());
    for (size_t index = 0; index < models.size(); ++index) {
        auto operation = ZKSplitAssetDoesOperation::create(models[index], int64_t(index), m_exporter);
        // Set before the batch is added, since the operation reads it when it starts and would
        // otherwise finish without exporting.
        operation->isVideo = true;
        operations.push_back(operation);
    }
    m_batches->addBatch(operations);
}
