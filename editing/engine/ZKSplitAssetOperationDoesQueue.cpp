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
    auto queue = std::shared_ptr<ZKSplitAssetOperationDoesQueue>(new ZKSplitAssetOperationDoesQueue(std::move(exporter)));
    queue->observeOperationCount();
    return queue;
}

ZKSplitAssetOperationDoesQueue::ZKSplitAssetOperationDoesQueue(std::shared_ptr<ZKAssetModelSplitVideoEmslUtil> exporter)
    : m_exporter(exporter ? std::move(exporter) : ZKAssetModelSplitVideoEmslUtil::shareInstance())
    , m_queue(tov::OperationQueue::create("ZKSplitAssetOperationDoesQueue"))
{
    m_queue->setMaxConcurrentOperationCount(1);
}

ZKSplitAssetOperationDoesQueue::~ZKSplitAssetOperationDoesQueue() { m_queue->removeObserver(this, "operationCount"); }

void ZKSplitAssetOperationDoesQueue::observeOperationCount()
{
    // Held weakly by the queue: announcements stop when this object goes.
    m_queue->addObserver(shared_from_this(), "operationCount", [this](const std::string&) { operationCountChanged(); });
}

void ZKSplitAssetOperationDoesQueue::operationCountChanged()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue->operationCount() != 0 || m_drainAnnounced)
            return;
        m_drainAnnounced = true;
    }
    // The same drained notification as the compression queue's: the screens that
    // listen for it do not care which queue ran empty.
    tov::DispatchQueue::main()->async(
        [] { tov::NotificationCenter::defaultCenter()->postNotificationName(ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification); });
}

void ZKSplitAssetOperationDoesQueue::importPHCAssetModel(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models)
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
    for (size_t index = 0; index < models.size(); ++index) {
        auto operation = ZKSplitAssetDoesOperation::create(models[index], int64_t(index), m_exporter);
        operation->isVideo = true;
        operations.push_back(operation);
    }
    m_queue->addOperations(operations);
}
