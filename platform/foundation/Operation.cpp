/*
 * Carries an operation from waiting through executing to finished, with cancellation as a separate
 * flag. A synchronous operation finishes as soon as main() returns, an asynchronous one when
 * finish() is called. Either way setFinished(true) tells the queue to free the slot, then hands
 * the completion block to a global queue. The flags are atomic; the mutex covers the queue link
 * and the completion block.
 */
#include "platform/foundation/Operation.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"

namespace tov {

void Operation::start()
{
    // Reached when cancel() came before the operation joined a queue, or after the queue had
    // already picked it to start.
    if (isCancelled()) {
        finish();
        return;
    }
    setExecuting(true);
    main();
    if (!isAsynchronous())
        finish();
}

void Operation::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    didChangeValueForKey("isCancelled");
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        queue = m_queue.lock();
    }
    if (queue)
        queue->operationWasCancelled(this);
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_completionBlock = std::move(block);
}

void Operation::setExecuting(bool executing)
{
    m_executing = executing;
    didChangeValueForKey("isExecuting");
}

void Operation::setFinished(bool finished)
{
    if (!finished) {
        m_finished = false;
        didChangeValueForKey("isFinished");
        return;
    }
    // Only the first caller gets past the exchange, so racing finishes free the slot once.
    if (m_finished.exchange(true))
        return;
    didChangeValueForKey("isFinished");
    std::shared_ptr<OperationQueue> queue;
    std::function<void()> completion;
    {
        // Both are taken out under the lock and used after it is released, because the queue locks
        // its own mutex and calls observers.
        std::lock_guard lock(m_mutex);
        queue = m_queue.lock();
        completion = std::move(m_completionBlock);
        m_completionBlock = nullptr;
    }
    if (queue)
        queue->operationDidFinish(this);
    if (completion)
        DispatchQueue::global()->async(std::move(completion));
}

void Operation::finish()
{
    // An operation cancelled before it ran was never executing, so no "isExecuting" change is
    // announced for it.
    if (m_executing)
        setExecuting(false);
    setFinished(true);
}

bool Operation::attachToQueue(const std::shared_ptr<OperationQueue>& queue)
{
    std::lock_guard lock(m_mutex);
    if (m_attached || m_finished || m_executing)
        return false;
    m_attached = true;
    m_queue = queue;
    return true;
}

} // namespace tov
