#pragma once

// The dispatch helpers every object of the app has: run a block on the default-priority
// global queue, on the main queue, after a delay, with a hop back to main, or
// synchronously on main without deadlocking when already there; and run a block once
// per installation. Stateless apart from the user default that execOnceOnKeyBlock
// writes; callable from any thread.

#include <functional>
#include <string>

namespace ZKObjectDispatch {

using Block = std::function<void()>;

// On the default-priority global queue.
void asyncTask(Block block);
void asyncTaskAfter(Block block, double seconds);

// Asynchronously on the main queue (never inline, even from the main thread).
void syncTaskOnMain(Block block);
void syncTaskOnMainAfter(Block block, double seconds);

// work on the default-priority global queue; when it returns, onMain asynchronously on
// the main queue.
void asyncTaskReturnOnMain(Block work, Block onMain);

// Runs block at once on the main thread, else synchronously on the main queue (the
// caller waits). Must not be called from a block that the main queue is waiting on.
void dispatch_main_sync_safe(const Block& block);

// Runs block, on the calling thread, only when the boolean user default under key is
// not yet true; then stores true under key and writes the store at once, so the block
// runs once per installation. The block runs before the mark is stored: a process that
// dies inside it runs it again next time rather than never.
void execOnceOnKeyBlock(const std::string& key, const Block& block);

}
