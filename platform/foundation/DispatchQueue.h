#pragma once

// Dispatch queues: the main queue (the main run loop), global concurrent queues by
// priority over one elastic thread pool, and private serial queues with labels, each
// running its tasks one at a time in posting order on a thread of its own.
// All methods are thread-safe. Delayed work is timed by the main run loop's clock,
// so a virtual clock in tests times every queue.
//
// Teardown: every task queued or running on a global or serial queue is counted, so
// whoever tears a world down (a test ending, the process exiting) first waits for the
// work that still uses it. At the end of the process the worker queues close: work
// posted afterwards is dropped unrun, and exit() never races a worker over globals
// that static destruction is taking apart.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tov {

enum class QueuePriority {
    Background = -2,
    Low = -1,
    Default = 0,
    High = 2,
};

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Task = std::function<void()>;
    enum class Kind { Main,
        Global,
        Serial };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global(QueuePriority priority = QueuePriority::Default);
    static std::shared_ptr<DispatchQueue> createSerial(std::string label);

    virtual ~DispatchQueue() = default;

    const std::string& label() const { return m_label; }
    Kind kind() const { return m_kind; }

    virtual void async(Task task) = 0;
    // Runs task on this queue once the main clock reaches now() + seconds.
    void after(double seconds, Task task);
    // Runs task on this queue and returns after it ran. On the main queue from the
    // main thread, and on a serial queue from its own thread, it runs inline (no
    // deadlock). The main thread never blocks on a worker: sync from main to a busy
    // worker queue is a design error in the caller.
    void sync(const Task& task);
    // True when the calling thread is running this queue's work.
    virtual bool isCurrent() const = 0;

    // The label of the queue running the calling thread ("" if none).
    static std::string currentLabel();

    // Tasks queued or running on global and serial queues (main-queue work and timers
    // not yet due are not counted).
    static size_t workerTaskCount();
    // Waits until workerTaskCount() is 0: true, or false after wallTimeoutSeconds. On
    // the main thread the main loop turns meanwhile, so work that hops to main (a sync,
    // a prompt) still ends. Never call it from a worker task: it would wait for itself.
    static bool waitForWorkers(double wallTimeoutSeconds);
    // For main() just before it returns: closes the global and serial queues (a task
    // posted from now on is destroyed unrun; sync runs its block inline), announces the
    // end (ProcessExit: work waiting for chains of tasks gives up), waits for the
    // work already there, and returns exitStatus. When work is still running after
    // wallTimeoutSeconds it says so on the console and ends the process at once with
    // exitStatus, skipping static destruction rather than tearing globals from under it.
    static int finishWorkBeforeExit(int exitStatus, double wallTimeoutSeconds = 30.0);
    static bool isClosedForExit();

protected:
    DispatchQueue(Kind kind, std::string label)
        : m_kind(kind)
        , m_label(std::move(label))
    {
    }

private:
    Kind m_kind;
    std::string m_label;
};

// Runs block once per flag per process, thread-safely.
inline void dispatchOnce(std::once_flag& flag, const std::function<void()>& block)
{
    std::call_once(flag, block);
}

// Shorthands.
inline void dispatchAsyncMain(std::function<void()> task) { DispatchQueue::main()->async(std::move(task)); }
void dispatchSyncMain(const std::function<void()>& task);

} // namespace tov
