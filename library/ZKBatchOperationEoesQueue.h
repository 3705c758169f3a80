#pragma once

// Base of the library's photo-library queues (save, import): an operation queue that
// runs one operation at a time and tells its subclass, once, each time it has run
// empty. A batch is added in one step, so the queue cannot run empty halfway through
// a batch whose first operations end at once. Filled on the main thread; the drain is
// reported on whichever thread finished the last operation. Lives for the process.

#include "platform/foundation/OperationQueue.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZKBatchOperationEoesQueue : public std::enable_shared_from_this<ZKBatchOperationEoesQueue> {
public:
    virtual ~ZKBatchOperationEoesQueue();

    size_t operationCount() const { return m_queue->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_queue; }

protected:
    explicit ZKBatchOperationEoesQueue(const std::string& name);
    // Call once the object is owned by a shared_ptr.
    void observeOperationCount();
    // Adds the operations in one step; nothing for an empty batch.
    void addBatch(const std::vector<std::shared_ptr<tov::Operation>>& operations);
    // The queue ran empty after a batch: once per drain, on the finishing thread.
    virtual void queueDidDrain() = 0;

private:
    void operationCountChanged();

    const std::shared_ptr<tov::OperationQueue> m_queue;
    // Guarded by m_mutex. True once the current drain has been reported, so count
    // changes that race on different threads report one drain once.
    std::mutex m_mutex;
    bool m_drainReported { true };
};
