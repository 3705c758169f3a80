#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessExit.h"

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tov {

namespace {

thread_local const DispatchQueue* t_currentQueue = nullptr;
thread_local std::string t_currentLabel;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const DispatchQueue* queue)
        : m_previous(t_currentQueue)
        , m_previousLabel(t_currentLabel)
    {
        t_currentQueue = queue;
        t_currentLabel = queue ? queue->label() : std::string();
    }
    ~CurrentQueueScope()
    {
        t_currentQueue = m_previous;
        t_currentLabel = m_previousLabel;
    }

private:
    const DispatchQueue* m_previous;
    std::string m_previousLabel;
};

// Counts the tasks queued or running on every global and serial queue, and closes
// them all at the end of the process. A task counts until its block (and with it
// every capture) is destroyed, so a capture's destructor never runs after a waiter
// was told the work had ended.
class WorkTally {
public:
    // False once closed: the caller drops the task.
    bool begin()
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        ++m_count;
        return true;
    }
    void end()
    {
        std::lock_guard lock(m_mutex);
        if (--m_count == 0)
            m_idle.notify_all();
    }
    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    bool isClosed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    // Off the main thread (or before a main loop exists) nothing needs turning.
    bool waitForIdle(double wallTimeoutSeconds)
    {
        using namespace std::chrono;
        const auto timeout = duration_cast<steady_clock::duration>(duration<double>(wallTimeoutSeconds));
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, timeout, [this] { return m_count == 0; });
    }

private:
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    size_t m_count { 0 };
    bool m_closed { false };
};

WorkTally& tally()
{
    // Leaked on purpose: workers end their tasks here while the process exits.
    static WorkTally* instance = new WorkTally();
    return *instance;
}

class MainQueue final : public DispatchQueue {
public:
    MainQueue()
        : DispatchQueue(Kind::Main, "com.apple.main-thread")
    {
    }
    void async(Task task) override
    {
        RunLoop::main().post([this, task = std::move(task)] {
            CurrentQueueScope scope(this);
            task();
        });
    }
    bool isCurrent() const override { return RunLoop::main().isCurrentThread(); }
};

// One pool for every global queue. It grows when all its threads are busy, so tasks
// that block (waiting on main, on a semaphore) never starve the others; the cap only
// guards against runaway fan-out. Higher priorities are taken first, FIFO within one.
//
// Every queued task is handed to a thread at submit time: an idle thread gets a wake
// token, or a new thread starts for it. Counting threads that are merely "idle" would
// let two tasks that wait for each other share one thread and deadlock.
class ThreadPool {
public:
    static constexpr size_t kMaxThreads = 64;

    void submit(int priority, const DispatchQueue* queue, std::function<void()> task)
    {
        if (!tally().begin())
            return; // closed for exit: the block (and its captures) goes here, unrun
        std::unique_lock lock(m_mutex);
        m_tasks[-priority].push_back({ queue, std::move(task) });
        if (m_available > 0) {
            --m_available;
            ++m_wakeTokens;
            lock.unlock();
            m_wakeup.notify_one();
        } else if (m_threads < kMaxThreads) {
            ++m_threads;
            std::thread(&ThreadPool::workerLoop, this).detach();
        } else {
            ++m_backlog; // taken by the next thread that finishes a task
        }
    }

private:
    struct Item {
        const DispatchQueue* queue;
        std::function<void()> task;
    };

    void workerLoop()
    {
        bool handedATask = true; // a new thread starts for the task that made it
        while (true) {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                if (!handedATask) {
                    if (m_backlog > 0) {
                        --m_backlog;
                    } else {
                        ++m_available;
                        m_wakeup.wait(lock, [this] { return m_wakeTokens > 0; });
                        --m_wakeTokens;
                    }
                }
                handedATask = false;
                auto first = m_tasks.begin();
                item = std::move(first->second.front());
                first->second.pop_front();
                if (first->second.empty())
                    m_tasks.erase(first);
            }
            {
                CurrentQueueScope scope(item.queue);
                item.task();
                item.task = nullptr;
            }
            tally().end();
        }
    }

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::map<int, std::deque<Item>> m_tasks; // keyed by -priority: highest first
    size_t m_threads { 0 };
    size_t m_available { 0 }; // idle threads not yet handed a task
    size_t m_wakeTokens { 0 }; // tasks handed to idle threads that have not woken yet
    size_t m_backlog { 0 }; // tasks queued while the pool was at its cap
};

ThreadPool& pool()
{
    // Leaked on purpose: its detached threads outlive static destruction.
    static ThreadPool* instance = new ThreadPool();
    return *instance;
}

class GlobalQueue final : public DispatchQueue {
public:
    explicit GlobalQueue(QueuePriority priority)
        : DispatchQueue(Kind::Global, "com.apple.root.global-queue." + std::to_string(static_cast<int>(priority)))
        , m_priority(static_cast<int>(priority))
    {
    }
    void async(Task task) override { pool().submit(m_priority, this, std::move(task)); }
    bool isCurrent() const override { return t_currentQueue == this; }

private:
    int m_priority;
};

// A serial queue owns one thread, started with the queue and joined when the queue
// goes away after draining what was posted. The worker's state lives in a block it
// shares with the queue, so a queue released by one of its own tasks (the thread is
// then detached) never leaves the worker touching freed memory.
class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label)
        : DispatchQueue(Kind::Serial, std::move(label))
        , m_state(std::make_shared<State>())
    {
        m_thread = std::thread(&SerialQueue::workerLoop, m_state, static_cast<const DispatchQueue*>(this), this->label());
        m_threadId = m_thread.get_id();
    }
    ~SerialQueue() override
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->closing = true;
        }
        m_state->wakeup.notify_all();
        if (m_threadId == std::this_thread::get_id())
            m_thread.detach(); // released by its own task; the loop drains and exits on its own
        else
            m_thread.join();
    }
    void async(Task task) override
    {
        if (!tally().begin())
            return; // closed for exit: dropped unrun
        {
            std::lock_guard lock(m_state->mutex);
            m_state->tasks.push_back(std::move(task));
        }
        m_state->wakeup.notify_one();
    }
    bool isCurrent() const override { return std::this_thread::get_id() == m_threadId; }

private:
    struct State {
        // Guarded by mutex.
        std::mutex mutex;
        std::condition_variable wakeup;
        std::deque<Task> tasks;
        bool closing { false };
    };

    // The queue pointer is only an identity for isCurrent()-style checks; it is never
    // dereferenced here, because the queue may be gone while the loop drains.
    static void workerLoop(std::shared_ptr<State> state, const DispatchQueue* identity, std::string label)
    {
        t_currentQueue = identity;
        t_currentLabel = std::move(label);
        while (true) {
            Task task;
            {
                std::unique_lock lock(state->mutex);
                state->wakeup.wait(lock, [&] { return state->closing || !state->tasks.empty(); });
                if (state->tasks.empty())
                    return;
                task = std::move(state->tasks.front());
                state->tasks.pop_front();
            }
            task();
            task = nullptr;
            tally().end();
        }
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<MainQueue>());
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(QueuePriority priority)
{
    static auto* queues = new std::map<QueuePriority, std::shared_ptr<DispatchQueue>> {
        { QueuePriority::Background, std::make_shared<GlobalQueue>(QueuePriority::Background) },
        { QueuePriority::Low, std::make_shared<GlobalQueue>(QueuePriority::Low) },
        { QueuePriority::Default, std::make_shared<GlobalQueue>(QueuePriority::Default) },
        { QueuePriority::High, std::make_shared<GlobalQueue>(QueuePriority::High) },
    };
    return queues->at(priority);
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label)
{
    return std::make_shared<SerialQueue>(std::move(label));
}

void DispatchQueue::after(double seconds, Task task)
{
    std::weak_ptr<DispatchQueue> weakSelf = weak_from_this();
    RunLoop::main().postAfter(seconds, [weakSelf, task = std::move(task)]() mutable {
        if (auto self = weakSelf.lock())
            self->async(std::move(task));
    });
}

void DispatchQueue::sync(const Task& task)
{
    // Once closed for exit a worker queue would drop the block and the caller would
    // wait for ever; the calling thread runs it instead.
    if ((isCurrent() && m_kind != Kind::Global) || (m_kind != Kind::Main && tally().isClosed())) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    async([&task, &done] {
        task();
        done.set_value();
    });
    if (m_kind != Kind::Main && RunLoop::main().isCurrentThread()) {
        // The main thread keeps its loop turning while it waits, so a worker that
        // hops back to main cannot deadlock against it.
        RunLoop::main().runUntil([&] { return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 1e9);
    }
    finished.wait();
}

std::string DispatchQueue::currentLabel()
{
    if (!t_currentQueue && RunLoop::main().isCurrentThread())
        return DispatchQueue::main()->label();
    return t_currentLabel;
}

size_t DispatchQueue::workerTaskCount()
{
    return tally().count();
}

bool DispatchQueue::waitForWorkers(double wallTimeoutSeconds)
{
    // A worker's queue identity may already be gone, so it is compared, never read.
    assert((!t_currentQueue || t_currentQueue == DispatchQueue::main().get()) && "waitForWorkers would wait for the calling task itself");
    if (tally().count() == 0)
        return true; // nothing to wait for: the main loop's own queue is left alone
    if (RunLoop::main().isCurrentThread())
        return RunLoop::main().runUntil([] { return tally().count() == 0; }, wallTimeoutSeconds);
    return tally().waitForIdle(wallTimeoutSeconds);
}

bool DispatchQueue::isClosedForExit()
{
    return tally().isClosed();
}

int DispatchQueue::finishWorkBeforeExit(int exitStatus, double wallTimeoutSeconds)
{
    tally().close();
    ProcessExit::announce();
    if (waitForWorkers(wallTimeoutSeconds))
        return exitStatus;
    logLine("Exit: " + std::to_string(tally().count()) + " worker tasks still running after " + std::to_string(wallTimeoutSeconds)
        + " s; ending the process without destroying what they use");
    std::fflush(nullptr);
    _exit(exitStatus);
}

void dispatchSyncMain(const std::function<void()>& task)
{
    DispatchQueue::main()->sync(task);
}

} // namespace tov
