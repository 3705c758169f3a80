#pragma once

// A synchronous operation that runs one block (the common case of OperationQueue
// work). The block runs on the queue's pool thread; it may check isCancelled()
// through the operation it gets.

#include "platform/foundation/Operation.h"

#include <functional>
#include <memory>

namespace tov {

class BlockOperation final : public Operation {
public:
    static std::shared_ptr<BlockOperation> create(std::function<void()> block);
    static std::shared_ptr<BlockOperation> create(std::function<void(BlockOperation&)> block);

    void main() override;

private:
    explicit BlockOperation(std::function<void(BlockOperation&)> block)
        : m_block(std::move(block))
    {
    }

    std::function<void(BlockOperation&)> m_block;
};

} // namespace tov
