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
    auto queue = std::shared_ptr<ZKCompressAssetOperationEocuQueue>(new ZKCompressAssetOperationEocuQueue(std::move(driver)));
    queue->observeOperationCount();
    return queue;
}

ZKCompressAssetOperationEocuQueue::ZKCompressAssetOperationEocuQueue(std::shared_ptr<ZKAssetModelCompressEocuUtil> driver)
    : m_driver(driver ? std::move(driver) : ZKAssetModelCompressEocuUtil::shareInstance())
    , m_queue(tov::OperationQueue::create("ZKCompressAssetOperationEocuQueue"))
{
    m_queue->setMaxConcurrentOperationCount(1);
}

ZKCompressAssetOperationEocuQueue::~ZKCompressAssetOperationEocuQueue() { m_queue->removeObserver(this, "operationCount"); }

void ZKCompressAssetOperationEocuQueue::observeOperationCount()
{
    // Held weakly by the queue: announcements stop when this object goes.
    m_queue->addObserver(shared_from_this(), "operationCount", [this](const std::string&) { operationCountChanged(); });
}

void ZKCompressAssetOperationEocuQueue::operationCountChanged()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue->operationCount() != 0 || m_drainAnnounced)
            return;
        m_drainAnnounced = true;
    }
    tov::DispatchQueue::main()->async(
        [] { tov::NotificationCenter::defaultCenter()->postNotificationName(kImportPhotosDoneNotification); });
}

void ZKCompressAssetOperationEocuQueue::importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models)
{
    if (models.empty())
        return;
    {
        // A batch is a new run: its drain is announced even when its operations finish
        // before any count announcement is read.
        std::lock_guard lock(m_mutex);
        m_drainAnnounced = false;
    }
    std::vector<std::shared_ptr<tov::Operation>> operations;
    operations.reserve(models.size());
    for (const auto& model : models)
        operations.push_back(ZKCompressAssetEocuOperation::create(model, m_driver));
    m_queue->addOperations(operations);
}

void ZKCompressAssetOperationEocuQueue::manualCancelAppOperation()
{
    m_queue->cancelAllOperations();
    m_driver->cancelRunningVideo();
}
