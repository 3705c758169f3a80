#pragma once

// An operation queue that runs one operation at a time and reports, once, each time
// a batch it was given has run empty: what the compression, split and library queues
// announce to their screens. A batch goes in as one step, so the queue cannot run
// empty halfway through a batch whose first operations end at once. Filled on the
// main thread; the drain is reported on whichever thread finished the last operation.

#include "platform/foundation/OperationQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZKSerialBatchQueue : public std::enable_shared_from_this<ZKSerialBatchQueue> {
public:
    // didDrain runs once per drain, on the finishing thread.
    static std::shared_ptr<ZKSerialBatchQueue> create(const std::string& name, std::function<void()> didDrain);
    ~ZKSerialBatchQueue();

    // Adds the operations in one step; nothing for an empty batch.
    void addBatch(const std::vector<std::shared_ptr<tov::Operation>>& operations);

    size_t operationCount() const { return m_queue->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_queue; }

private:
    ZKSerialBatchQueue(const std::string& name, std::function<void()> didDrain);
    void operationCountChanged();

    const std::shared_ptr<tov::OperationQueue> m_queue;
    const std::function<void()> m_didDrain;
    // Guarded by m_mutex. True once the current drain has been reported, so count
    // changes that race on different threads report one drain once.
    std::mutex m_mutex;
    bool m_drainReported { true };
};
