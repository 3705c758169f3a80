/*
 * Wraps a block as an operation; both create overloads end in the same constructor, and main runs
 * the block at most once.
 */
#include "platform/foundation/BlockOperation.h"

namespace tov {

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block)
{
    // The wrapper itself is never empty, so main's check would miss an empty inner block.
    return create(std::function<void(BlockOperation&)>([block = std::move(block)](BlockOperation&) {
        if (block)
            block();
    }));
}

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void(BlockOperation&)> block)
{
    return std::shared_ptr<BlockOperation>(new BlockOperation(std::move(block)));
}

void BlockOperation::main()
{
    // Released after running so captures do not outlive the work.
    auto block = std::move(m_block);
    m_block = nullptr;
    if (block)
        block(*this);
}

} // namespace tov
