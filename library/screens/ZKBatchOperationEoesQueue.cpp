/*
 * Links a serial batch queue's drain callback to the subclass through a shared weak cell; until
 * observeOperationCount fills that cell, a drain goes unreported.
 */
#include "library/screens/ZKBatchOperationEoesQueue.h"

// m_self is declared before m_batches, so the cell already exists when the block copies it.
ZKBatchOperationEoesQueue::ZKBatchOperationEoesQueue(const std::string& name)
    : m_batches(ZKSerialBatchQueue::create(name, [self = m_self] {
        if (auto queue = self->lock())
            queue->queueDidDrain();
    }))
{
}

ZKBatchOperationEoesQueue::~ZKBatchOperationEoesQueue() = default;

// Cannot move into the constructor: weak_from_this is still empty there.
void ZKBatchOperationEoesQueue::observeOperationCount() { *m_self = weak_from_this(); }

void ZKBatchOperationEoesQueue::addBatch(const std::vector<std::shared_ptr<tov::Operation>>& operations) { m_batches->addBatch(operations); }
