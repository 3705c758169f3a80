/*
 * Holds an item behind a mutex and routes the end of the work through the owning queue, or
 * finishes the operation directly once that queue is gone.
 */
#include "library/items/ZKFileEoesOperation.h"

#include "library/items/ZKFileEoesWorkQueue.h"

ZKFileEoesOperation::ZKFileEoesOperation(std::shared_ptr<ZKFileEoesModel> file, std::weak_ptr<ZKFileEoesWorkQueue> queue)
    : m_queue(std::move(queue))
    , m_file(std::move(file))
{
}

std::shared_ptr<ZKFileEoesModel> ZKFileEoesOperation::file() const
{
    std::lock_guard lock(m_mutex);
    return m_file;
}

void ZKFileEoesOperation::setFile(std::shared_ptr<ZKFileEoesModel> file)
{
    std::lock_guard lock(m_mutex);
    m_file = std::move(file);
}

void ZKFileEoesOperation::start()
{
    setExecuting(true);
    runWork();
}

void ZKFileEoesOperation::workDidAnswer()
{
    // The queue needs a shared pointer, both to compare with its registry entry and to keep.
    auto self = std::static_pointer_cast<ZKFileEoesOperation>(shared_from_this());
    if (auto queue = m_queue.lock())
        queue->didFinishOperation(self);
    else
        finishOperation();
}
