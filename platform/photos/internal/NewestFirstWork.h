#pragma once

// Picture work that runs a few jobs at a time on the global pool, newest first. A
// scrolling grid asks for the pictures of cells that come on screen and, a moment
// later, drops most of them again: the cells the user is looking at now are the last
// ones asked for, so they go first, and a job whose request was cancelled meanwhile
// ends at once when its turn comes. Bounding the jobs in flight bounds the decoders
// and full-size pictures alive at once, and leaves the main thread a core. Any thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tov {

class NewestFirstWork : public std::enable_shared_from_this<NewestFirstWork> {
public:
    using Job = std::function<void()>;

    static std::shared_ptr<NewestFirstWork> create(size_t maxRunning);

    void add(Job job);
    size_t maxRunning() const { return m_maxRunning; }
    // The most jobs that ever ran at once.
    size_t peakRunning() const;

private:
    explicit NewestFirstWork(size_t maxRunning)
        : m_maxRunning(maxRunning)
    {
    }
    void drain();

    const size_t m_maxRunning;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    std::vector<Job> m_waiting;
    size_t m_running { 0 };
    size_t m_peak { 0 };
};

} // namespace tov
