#pragma once

// Dispatch queues: the main queue (the main run loop), global concurrent queues by
// priority over one elastic thread pool, and private serial queues with labels, each
// running its tasks one at a time in posting order on a thread of its own.
// All methods are thread-safe. Delayed work is timed by the main run loop's clock,
// so a virtual clock in tests times every queue.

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
