/*
 * Keeps waiting jobs on a stack and starts up to a fixed number of runners on the global queue,
 * each taking jobs until the stack is empty.
 */
#include "platform/photos/internal/NewestFirstWork.h"

#include "platform/foundation/DispatchQueue.h"

#include <algorithm>

namespace tov {

std::shared_ptr<NewestFirstWork> NewestFirstWork::create(size_t maxRunning)
{
    return std::shared_ptr<NewestFirstWork>(new NewestFirstWork(std::max<size_t>(1, maxRunning)));
}

void NewestFirstWork::add(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(job));
        // No new runner is needed: a running one leaves only after finding the stack empty under
        // this same lock, so the job cannot be stranded.
        if (m_running >= m_maxRunning)
            return;
        ++m_running;
        m_peak = std::max(m_peak, m_running);
    }
    DispatchQueue::global()->async([self = shared_from_this()] { self->drain(); });
}

size_t NewestFirstWork::peakRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

// One runner: takes the newest waiting job until none is left.
void NewestFirstWork::drain()
{
    for (;;) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty()) {
                --m_running;
                return;
            }
            job = std::move(m_waiting.back());
            m_waiting.pop_back();
        }
        // Called without the lock, so a job may itself call add.
        job();
    }
}

} // namespace tov
