#include "platform/foundation/DispatchQueue.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <thread>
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
class ThreadPool {
public:
    static constexpr size_t kMaxThreads = 64;

    void submit(int priority, const DispatchQueue* queue, std::function<void()> task)
    {
        std::unique_lock lock(m_mutex);
        m_tasks[-priority].push_back({ queue, std::move(task) });
        if (m_idle == 0 && m_threads < kMaxThreads) {
            ++m_threads;
            std::thread(&ThreadPool::workerLoop, this).detach();
        }
        lock.unlock();
        m_wakeup.notify_one();
    }

private:
    struct Item {
        const DispatchQueue* queue;
        std::function<void()> task;
    };

    void workerLoop()
    {
        while (true) {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                ++m_idle;
                m_wakeup.wait(lock, [this] { return !m_tasks.empty(); });
                --m_idle;
                auto first = m_tasks.begin();
                item = std::move(first->second.front());
                first->second.pop_front();
                if (first->second.empty())
                    m_tasks.erase(first);
            }
            CurrentQueueScope scope(item.queue);
            item.task();
        }
    }

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::map<int, std::deque<Item>> m_tasks; // keyed by -priority: highest first
    size_t m_threads { 0 };
    size_t m_idle { 0 };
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
// goes away after draining what was posted.
class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label)
        : DispatchQueue(Kind::Serial, std::move(label))
    {
        m_thread = std::thread(&SerialQueue::workerLoop, this);
    }
    ~SerialQueue() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wakeup.notify_all();
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // released by its own last task; the loop exits on its own
        else
            m_thread.join();
    }
    void async(Task task) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wakeup.notify_one();
    }
    bool isCurrent() const override { return std::this_thread::get_id() == m_threadId; }

private:
    void workerLoop()
    {
        m_threadId = std::this_thread::get_id();
        CurrentQueueScope scope(this);
        while (true) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                m_wakeup.wait(lock, [this] { return m_closing || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::thread m_thread;
    std::thread::id m_threadId;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::deque<Task> m_tasks;
    bool m_closing { false };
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
    if (isCurrent() && m_kind != Kind::Global) {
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

void dispatchSyncMain(const std::function<void()>& task)
{
    DispatchQueue::main()->sync(task);
}

} // namespace tov
