#pragma once

// One unit of work for an OperationQueue. The queue calls start() on a thread of the
// global dispatch pool; the default start() runs main() and finishes. An asynchronous
// operation overrides start() (or main()) to begin its work, returns, and calls
// finish() later from any thread; it occupies its queue's slot until then.
// State changes are announced as "isExecuting", "isFinished" and "isCancelled"
// (KeyValueObservable), on the thread that made them. Made by create() or by
// subclasses; the queue holds each operation until it finishes.

#include "platform/foundation/KeyValueObservable.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tov {

class OperationQueue;

// The phone platform's queue priorities; a queue starts higher values first.
enum class OperationQueuePriority {
    Low = -4,
    Normal = 0,
    High = 4,
};

class Operation : public KeyValueObservable, public std::enable_shared_from_this<Operation> {
public:
    ~Operation() override = default;

    // Called once, by the queue. A cancelled operation finishes without running main().
    virtual void start();
    // The work of a synchronous operation.
    virtual void main() { }
    // True for operations that stay executing after start() returns, until finish().
    virtual bool isAsynchronous() const { return false; }

    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // Sets the cancelled flag. Not yet started, the operation leaves its queue as
    // finished without running; running, it decides itself whether to stop.
    void cancel();

    OperationQueuePriority queuePriority() const { return m_priority; }
    // Takes effect for operations that have not started yet.
    void setQueuePriority(OperationQueuePriority priority) { m_priority = priority; }

    // Runs once after the operation finished (also when cancelled), on a global queue.
    void setCompletionBlock(std::function<void()> block);

protected:
    Operation() = default;

    void setExecuting(bool executing);
    // The first call with true ends the operation: the queue frees its slot.
    void setFinished(bool finished);
    // executing = false, finished = true.
    void finish();

private:
    friend class OperationQueue;
    // Called by the queue when the operation is added.
    bool attachToQueue(const std::shared_ptr<OperationQueue>& queue);

    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_executing { false };
    std::atomic<bool> m_finished { false };
    std::atomic<OperationQueuePriority> m_priority { OperationQueuePriority::Normal };

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::weak_ptr<OperationQueue> m_queue;
    bool m_attached { false };
    std::function<void()> m_completionBlock;
};

} // namespace tov
