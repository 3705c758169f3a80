#include "frame/base/ZKSerialBatchQueue.h"

std::shared_ptr<ZKSerialBatchQueue> ZKSerialBatchQueue::create(const std::string& name, std::function<void()> didDrain)
{
    auto queue = std::shared_ptr<ZKSerialBatchQueue>(new ZKSerialBatchQueue(name, std::move(didDrain)));
    // Held weakly by the queue: reports stop when this object goes.
    queue->m_queue->addObserver(queue, "operationCount", [raw = queue.get()](const std::string&) { raw->operationCountChanged(); });
    return queue;
}

ZKSerialBatchQueue::ZKSerialBatchQueue(const std::string& name, std::function<void()> didDrain)
    : m_queue(tov::OperationQueue::create(name))
    , m_didDrain(std::move(didDrain))
{
    m_queue->setMaxConcurrentOperationCount(1);
}

ZKSerialBatchQueue::~ZKSerialBatchQueue() { m_queue->removeObserver(this, "operationCount"); }

void ZKSerialBatchQueue::operationCountChanged()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue->operationCount() != 0 || m_drainReported)
            return;
        m_drainReported = true;
    }
    if (m_didDrain)
        m_didDrain();
}

void ZKSerialBatchQueue::addBatch(const std::vector<std::shared_ptr<tov::Operation>>& operations)
{
    if (operations.empty())
        return;
    {
        // A batch is a new run: its drain is reported even when its operations finish
        // before any count change is read.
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
