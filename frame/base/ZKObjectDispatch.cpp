/*
 * Hands blocks to the platform's global or main queue and returns without waiting, except in
 * dispatch_main_sync_safe, which waits for its block, and execOnceOnKeyBlock, which runs its block
 * on the spot when the stored mark is not set.
 */
#include "frame/base/ZKObjectDispatch.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace ZKObjectDispatch {

void asyncTask(Block block)
{
    tov::DispatchQueue::global(tov::QueuePriority::Default)->async(std::move(block));
}

void asyncTaskAfter(Block block, double seconds)
{
    tov::DispatchQueue::global(tov::QueuePriority::Default)->after(seconds, std::move(block));
}

void syncTaskOnMain(Block block)
{
    tov::DispatchQueue::main()->async(std::move(block));
}

void syncTaskOnMainAfter(Block block, double seconds)
{
    tov::DispatchQueue::main()->after(seconds, std::move(block));
}

void asyncTaskReturnOnMain(Block work, Block onMain)
{
    asyncTask([work = std::move(work), onMain = std::move(onMain)]() mutable {
        // Either block may be empty: calling an empty std::function throws, so each is tested
        // first, and onMain is still queued when there is no work.
        if (work)
            work();
        if (onMain)
            tov::DispatchQueue::main()->async(std::move(onMain));
    });
}

void dispatch_main_sync_safe(const Block& block)
{
    // A synchronous hop from the main thread to its own queue would wait for itself, hence the
    // direct call.
    if (tov::isMainThread())
        block();
    else
        tov::DispatchQueue::main()->sync(block);
}

void execOnceOnKeyBlock(const std::string& key, const Block& block)
{
    auto defaults = tov::UserDefaults::standard();
    if (defaults->boolForKey(key))
        return;
    block();
    defaults->setBool(key, true);
    if (auto written = defaults->synchronize(); written.isError())
        tov::logLine("The once-only mark \"" + key + "\" could not be written: " + written.error().toString());
}

}
