#pragma once

// Base of the library's photo-library queues (save, import): a serial batch queue
// (ZKSerialBatchQueue) that tells its subclass, once, each time it has run empty.
// Lives for the process.

#include "frame/base/ZKSerialBatchQueue.h"

#include <memory>
#include <string>
#include <vector>

class ZKBatchOperationEoesQueue : public std::enable_shared_from_this<ZKBatchOperationEoesQueue> {
public:
    virtual ~ZKBatchOperationEoesQueue();

    size_t operationCount() const { return m_batches->operationCount(); }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_batches->operationQueue(); }

protected:
    explicit ZKBatchOperationEoesQueue(const std::string& name);
    // Call once the object is owned by a shared_ptr.
    void observeOperationCount();
    // Adds the operations in one step; nothing for an empty batch.
    void addBatch(const std::vector<std::shared_ptr<tov::Operation>>& operations);
    // The queue ran empty after a batch: once per drain, on the finishing thread.
    virtual void queueDidDrain() = 0;

private:
    // Set by observeOperationCount, before any batch. The drain block holds this cell,
    // not the object, so that it reaches the subclass only while the object lives.
    const std::shared_ptr<std::weak_ptr<ZKBatchOperationEoesQueue>> m_self { std::make_shared<std::weak_ptr<ZKBatchOperationEoesQueue>>() };
    const std::shared_ptr<ZKSerialBatchQueue> m_batches;
};
