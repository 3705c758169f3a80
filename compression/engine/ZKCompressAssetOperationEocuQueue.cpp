/*
 * Wraps each picked model in an operation bound to one driver and hands the operations to a serial
 * batch queue as a single batch. Cancelling works on two levels: the operation queue drops what is
 * waiting, and the driver stops the video it is running. The batch queue's callback announces the
 * end of the work by way of the main queue.
 */
#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressAssetEocuOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

std::shared_ptr<ZKCompressAssetOperationEocuQueue> ZKCompressAssetOperationEocuQueue::sharedQueue()
{
    static std::shared_ptr<ZKCompressAssetOperationEocuQueue> instance = create();
    return instance;
}

std::shared_ptr<ZKCompressAssetOperationEocuQueue> ZKCompressAssetOperationEocuQueue::create(std::shared_ptr<ZKAssetModelCompressEocuUtil> driver)
{
    return std::shared_ptr<ZKCompressAssetOperationEocuQueue>(new ZKCompressAssetOperationEocuQueue(std::move(driver)));
}

// A null driver, the default of create(), selects the shared one, so m_driver is meant to be set
// before any operation takes it.
ZKCompressAssetOperationEocuQueue::ZKCompressAssetOperationEocuQueue(std::shared_ptr<ZKAssetModelCompressEocuUtil> driver)
    : m_driver(driver ? std::move(driver) : ZKAssetModelCompressEocuUtil::shareInstance())
    , m_batches(ZKSerialBatchQueue::create("ZKCompressAssetOperationEocuQueue", [] {
        tov::DispatchQueue::main()->async([] { tov::NotificationCenter::defaultCenter()->postNotificationName(kImportPhotosDoneNotification); });
    }))
{
}

ZKCompressAssetOperationEocuQueue::~ZKCompressAssetOperationEocuQueue() = default;

void ZKCompressAssetOperationEocuQueue::importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models)
{
    std::vector<std::shared_ptr<tov::Operation>> operations;
    operations.reserve(models.size());
    for (const auto& model : models)
        operations.push_back(ZKCompressAssetEocuOperation::create(model, m_driver));
    m_batches->addBatch(operations);
}

void ZKCompressAssetOperationEocuQueue::manualCancelAppOperation()
{
    // Waiting operations are cancelled first; in the other order, the next one could start between
    // the two calls.
    m_batches->operationQueue()->cancelAllOperations();
    m_driver->cancelRunningVideo();
}
