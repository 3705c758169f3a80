#pragma once

// Runs Operations on the global dispatch pool, at most maxConcurrentOperationCount at
// a time (1 makes a serial queue). Waiting operations start highest queue priority
// first, in the order they were added among equals. Thread-safe; made by create().
// The queue holds its operations until they finish; an operation whose queue is gone
// never starts.
//
// "operationCount" (KeyValueObservable) is announced on every change of the count:
// on the adding thread for addOperation, on the finishing thread for a finish, on the
// cancelling thread for cancelAllOperations. It is announced outside the queue's lock,
// so an observer may add operations or read operationCount() (which may already have
// moved on when changes race on different threads).

#include "platform/foundation/KeyValueObservable.h"
#include "platform/foundation/Operation.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tov {

class OperationQueue : public KeyValueObservable, public std::enable_shared_from_this<OperationQueue> {
public:
    // No limit of its own: the global pool grows as needed.
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    static std::shared_ptr<OperationQueue> create(std::string name = {});

    const std::string& name() const { return m_name; }

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    // An operation joins one queue once; adding it again (or to another queue) is a
    // caller error and is ignored with a log line.
    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperations(const std::vector<std::shared_ptr<Operation>>& operations);
    void addOperationWithBlock(std::function<void()> block);

    // Operations added and not finished yet (waiting or executing).
    size_t operationCount() const;
    std::vector<std::shared_ptr<Operation>> operations() const;

    // Cancels every operation: waiting ones finish at once without running, running
    // ones get the cancelled flag.
    void cancelAllOperations();

    // A suspended queue starts nothing new; running operations go on.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    // Blocks until operationCount() is 0. On the main thread it keeps the main loop
    // turning, so operations that hop to main still finish (meant for tests).
    void waitUntilAllOperationsAreFinished();

private:
    explicit OperationQueue(std::string name)
        : m_name(std::move(name))
    {
    }

    friend class Operation;
    void operationDidFinish(const Operation* operation);
    void operationWasCancelled(const Operation* operation);

    // Moves as many waiting operations to running as the limits allow; returns them.
    // Called with m_mutex held.
    std::vector<std::shared_ptr<Operation>> takeStartable();
    void startOperations(std::vector<std::shared_ptr<Operation>> operations);
    void announceCount();
    void notifyIfDrained();

    const std::string m_name;

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_drained;
    std::deque<std::shared_ptr<Operation>> m_waiting;
    std::vector<std::shared_ptr<Operation>> m_running;
    int m_maxConcurrent { kDefaultMaxConcurrentOperationCount };
    bool m_suspended { false };
};

} // namespace tov
