/*
 * Schedules operations through two lists, waiting and running, guarded by one mutex. Adding,
 * finishing, resuming or changing the limit calls takeStartable under the lock to move operations
 * from waiting to running, then startOperations after unlocking to send them to the global pool. A
 * finishing operation calls back into operationDidFinish, which frees its slot and picks the next
 * ones; a cancelled one calls operationWasCancelled, which takes it out if it is still waiting.
 * m_drained wakes threads that wait for both lists to be empty.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace tov {

std::shared_ptr<OperationQueue> OperationQueue::create(std::string name)
{
    return std::shared_ptr<OperationQueue>(new OperationQueue(std::move(name)));
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::vector<std::shared_ptr<Operation>> startable;
    {
        std::lock_guard lock(m_mutex);
        // Raising the limit starts waiting operations at once. Lowering it stops nothing, so more
        // operations than the new limit may go on running until enough of them finish.
        m_maxConcurrent = count;
        startable = takeStartable();
    }
    startOperations(std::move(startable));
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation)
        return;
    // Attaching comes before listing, so the link back to the queue is set by the time the
    // operation can run and finish.
    if (!operation->attachToQueue(shared_from_this())) {
        logLine("OperationQueue " + m_name + ": an operation can be added once, to one queue, before it runs; ignored");
        return;
    }
    std::vector<std::shared_ptr<Operation>> startable;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(operation);
        startable = takeStartable();
    }
    announceCount();
    startOperations(std::move(startable));
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& operations)
{
    for (const auto& operation : operations)
        addOperation(operation);
}

void OperationQueue::addOperationWithBlock(std::function<void()> block)
{
    addOperation(BlockOperation::create(std::move(block)));
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size() + m_running.size();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(m_mutex);
    // Running operations come first, then the waiting ones in the order they were added, not by
    // priority.
    std::vector<std::shared_ptr<Operation>> all(m_running.begin(), m_running.end());
    all.insert(all.end(), m_waiting.begin(), m_waiting.end());
    return all;
}

void OperationQueue::cancelAllOperations()
{
    std::deque<std::shared_ptr<Operation>> waiting;
    std::vector<std::shared_ptr<Operation>> running;
    {
        std::lock_guard lock(m_mutex);
        // Emptying the waiting list under the lock means no other thread can start these
        // operations any more.
        waiting.swap(m_waiting);
        running = m_running;
    }
    // Outside the lock: flags are announced to observers, who may call back. The
    // waiting ones are no longer listed, so finishing them does not touch the queue.
    for (const auto& operation : waiting) {
        operation->m_cancelled = true;
        operation->didChangeValueForKey("isCancelled");
        operation->setFinished(true);
    }
    for (const auto& operation : running)
        operation->cancel();
    // Cancelling running operations does not change the count yet; it drops as each one finishes.
    if (waiting.empty())
        return;
    // operationDidFinish returned early for each operation taken out above, so the drained check
    // and the announcement happen here, once for the whole batch.
    notifyIfDrained();
    announceCount();
}

void OperationQueue::setSuspended(bool suspended)
{
    std::vector<std::shared_ptr<Operation>> startable;
    {
        std::lock_guard lock(m_mutex);
        m_suspended = suspended;
        // Gives an empty list when suspending, so the same path serves both suspending and
        // resuming.
        startable = takeStartable();
    }
    startOperations(std::move(startable));
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    if (RunLoop::main().isCurrentThread()) {
        // About 30 years: "forever" that still fits the wall clock's range.
        RunLoop::main().runUntil([this] { return operationCount() == 0; }, 1e9);
        return;
    }
    std::unique_lock lock(m_mutex);
    // The condition is checked again under the lock after each wake, so an operation added in the
    // meantime keeps the caller waiting.
    m_drained.wait(lock, [this] { return m_waiting.empty() && m_running.empty(); });
}

void OperationQueue::operationDidFinish(const Operation* operation)
{
    std::vector<std::shared_ptr<Operation>> startable;
    {
        std::lock_guard lock(m_mutex);
        auto running = std::find_if(m_running.begin(), m_running.end(), [&](const auto& entry) { return entry.get() == operation; });
        if (running != m_running.end()) {
            m_running.erase(running);
        } else {
            // Covers an operation that finishes while still waiting, for example when a subclass
            // calls finish() before the queue has started it.
            auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const auto& entry) { return entry.get() == operation; });
            // Already taken out by cancelAllOperations(), which announces the count itself.
            if (waiting == m_waiting.end())
                return;
            m_waiting.erase(waiting);
        }
        // Done in the same locked section as the removal, so the freed slot is refilled before
        // another thread can see it.
        startable = takeStartable();
        if (m_waiting.empty() && m_running.empty())
            m_drained.notify_all();
    }
    announceCount();
    startOperations(std::move(startable));
}

void OperationQueue::operationWasCancelled(const Operation* operation)
{
    std::shared_ptr<Operation> removed;
    {
        std::lock_guard lock(m_mutex);
        auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const auto& entry) { return entry.get() == operation; });
        if (waiting == m_waiting.end())
            return; // running or gone: the operation itself decides
        // Taken out under the lock, so it can no longer be started.
        removed = *waiting;
        m_waiting.erase(waiting);
    }
    // Must run unlocked, because it calls back into operationDidFinish, which locks m_mutex again.
    // That call no longer finds the operation and returns, which leaves the two notices below to
    // this method.
    removed->setFinished(true);
    notifyIfDrained();
    announceCount();
}

void OperationQueue::notifyIfDrained()
{
    std::lock_guard lock(m_mutex);
    if (m_waiting.empty() && m_running.empty())
        m_drained.notify_all();
}

// With a limit of 2, one operation running and Normal, High, High waiting, one slot is free: the
// first High moves over, the running count reaches 2 and the loop ends.
std::vector<std::shared_ptr<Operation>> OperationQueue::takeStartable()
{
    std::vector<std::shared_ptr<Operation>> startable;
    if (m_suspended)
        return startable;
    // A negative limit means no limit, and 0 starts nothing.
    while (!m_waiting.empty() && (m_maxConcurrent < 0 || m_running.size() < static_cast<size_t>(m_maxConcurrent))) {
        // Highest priority first; max_element keeps the first of equals, so FIFO.
        auto next = std::max_element(m_waiting.begin(), m_waiting.end(), [](const auto& a, const auto& b) {
            return static_cast<int>(a->queuePriority()) < static_cast<int>(b->queuePriority());
        });
        startable.push_back(*next);
        m_running.push_back(*next);
        m_waiting.erase(next);
    }
    return startable;
}

// These operations are already listed as running, so each holds its slot before a pool thread
// reaches start(). The block keeps a strong reference until start() returns.
void OperationQueue::startOperations(std::vector<std::shared_ptr<Operation>> operations)
{
    for (auto& operation : operations)
        DispatchQueue::global()->async([operation = std::move(operation)] { operation->start(); });
}

// Call it without m_mutex held, since an observer that reads operationCount() locks it.
void OperationQueue::announceCount()
{
    didChangeValueForKey("operationCount");
}

} // namespace tov
