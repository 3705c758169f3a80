#include "library/ZKBatchOperationEoesQueue.h"

ZKBatchOperationEoesQueue::ZKBatchOperationEoesQueue(const std::string& name)
    : m_queue(tov::OperationQueue::create(name))
{
    m_queue->setMaxConcurrentOperationCount(1);
}

ZKBatchOperationEoesQueue::~ZKBatchOperationEoesQueue() { m_queue->removeObserver(this, "operationCount"); }

void ZKBatchOperationEoesQueue::observeOperationCount()
{
    // Held weakly by the queue: reports stop when this object goes.
    m_queue->addObserver(shared_from_this(), "operationCount", [this](const std::string&) { operationCountChanged(); });
}

void ZKBatchOperationEoesQueue::operationCountChanged()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue->operationCount() != 0 || m_drainReported)
            return;
        m_drainReported = true;
    }
    queueDidDrain();
}

void ZKBatchOperationEoesQueue::addBatch(const std::vector<std::shared_ptr<tov::Operation>>& operations)
{
    if (operations.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_drainReported = false;
    }
    // Held while adding: otherwise an operation that ends at once (a missing file)
    // could empty the queue before the rest of its batch is in.
    bool wasSuspended = m_queue->isSuspended();
    m_queue->setSuspended(true);
    m_queue->addOperations(operations);
    m_queue->setSuspended(wasSuspended);
}
