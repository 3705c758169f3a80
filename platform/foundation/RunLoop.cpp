/*
 * Queues tasks and timers from any thread and runs them on one. post() and postAfter() store work
 * under m_mutex and signal m_wakeup; processReady() takes the work out and runs it with the lock
 * released, so running work may call back into the loop. run(), runUntilIdle(), runUntil() and
 * advance() are drivers around that step and differ in when they wait and when they return. Each
 * pending timer sits in two maps, m_timers by fire time and m_timerKeys by id, which must change
 * together.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/MainThread.h"

#include <cassert>
#include <chrono>

namespace tov {

RunLoop& RunLoop::main()
{
    // Leaked on purpose: worker threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

// The thread that first calls main() becomes the loop's thread until bindToCurrentThread() names
// another.
RunLoop::RunLoop()
    : m_clock(std::make_shared<RealClock>())
    , m_thread(std::this_thread::get_id())
{
}

void RunLoop::bindToCurrentThread()
{
    std::lock_guard lock(m_mutex);
    m_thread = std::this_thread::get_id();
}

bool RunLoop::isCurrentThread() const
{
    std::lock_guard lock(m_mutex);
    return m_thread == std::this_thread::get_id();
}

// Timers already pending keep the absolute fire times computed from the old clock.
void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    assert(clock && "RunLoop::setClock needs a clock");
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

double RunLoop::now() const
{
    // The clock is called with m_mutex held, here and elsewhere, so a Clock must not call back
    // into the loop.
    std::lock_guard lock(m_mutex);
    return m_clock->now();
}

bool RunLoop::usesVirtualClock() const
{
    std::lock_guard lock(m_mutex);
    return m_clock->isVirtual();
}

void RunLoop::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wakeup.notify_all();
}

RunLoop::TimerId RunLoop::postAfter(double seconds, Task task)
{
    TimerId id;
    {
        std::lock_guard lock(m_mutex);
        // Written as a negation so that NaN becomes 0 as well; a NaN fire time would break the
        // map's ordering.
        if (!(seconds > 0))
            seconds = 0;
        // The sequence is both the tie-breaker and the id. Two timers due at 5.0 with sequences 1
        // and 2 fire in that order.
        TimerKey key { m_clock->now() + seconds, m_nextSequence++ };
        id = key.sequence;
        m_timers.emplace(key, std::make_pair(id, std::move(task)));
        m_timerKeys.emplace(id, key);
    }
    m_wakeup.notify_all();
    return id;
}

void RunLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_timerKeys.find(id);
    // Also the case for a timer cancelling itself: its entries are gone before its task runs.
    if (it == m_timerKeys.end())
        return;
    m_timers.erase(it->second);
    m_timerKeys.erase(it);
}

bool RunLoop::runOneDueTimer(double dueBy)
{
    Task task;
    {
        std::lock_guard lock(m_mutex);
        if (m_timers.empty())
            return false;
        auto first = m_timers.begin();
        if (first->first.fireTime > dueBy)
            return false;
        // Moved forward only, since a timer may be overdue. The cast relies on isVirtual() being
        // true only for a VirtualClock.
        if (m_clock->isVirtual()) {
            // Timed work sees the clock at its own fire time, as it would in real time.
            auto* virtualClock = static_cast<VirtualClock*>(m_clock.get());
            if (virtualClock->now() < first->first.fireTime)
                virtualClock->set(first->first.fireTime);
        }
        // Taken out and erased before the call, so the task runs unlocked and may add or cancel
        // timers.
        task = std::move(first->second.second);
        m_timerKeys.erase(first->second.first);
        m_timers.erase(first);
    }
    task();
    return true;
}

bool RunLoop::processReady()
{
    std::deque<Task> batch;
    {
        std::lock_guard lock(m_mutex);
        // Tasks posted while this batch runs land in the emptied queue and wait for the next
        // round, after the due timers.
        batch.swap(m_tasks);
    }
    bool ranAnything = !batch.empty();
    for (auto& task : batch)
        task();
    // Due timers one at a time: each may cancel or add others.
    while (runOneDueTimer(now()))
        ranAnything = true;
    return ranAnything;
}

void RunLoop::runUntilIdle()
{
    TOV_ASSERT_MAIN_THREAD("RunLoop::runUntilIdle");
    // Bounded so a task that always re-posts itself cannot hang a test.
    for (int round = 0; round < 100000 && processReady(); ++round) { }
}

void RunLoop::advance(double seconds)
{
    TOV_ASSERT_MAIN_THREAD("RunLoop::advance");
    assert(usesVirtualClock() && "RunLoop::advance needs a VirtualClock (tests only)");
    // Fixed before any work runs. From 0, advance(10) with timers at 3 and 12 fires the first at
    // 3, leaves the second and ends at 10; a timer the first adds for 7 fires too.
    double target = now() + (seconds > 0 ? seconds : 0);
    runUntilIdle();
    while (runOneDueTimer(target))
        runUntilIdle();
    {
        std::lock_guard lock(m_mutex);
        auto* virtualClock = static_cast<VirtualClock*>(m_clock.get());
        if (virtualClock->now() < target)
            virtualClock->set(target);
    }
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double wallTimeoutSeconds)
{
    TOV_ASSERT_MAIN_THREAD("RunLoop::runUntil");
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wallTimeoutSeconds));
    while (true) {
        runUntilIdle();
        // Tested before the deadline, so even a zero timeout runs the ready work and asks once.
        // The lock is not held here, so the predicate may use the loop.
        if (predicate())
            return true;
        if (steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(m_mutex);
        // Looked at again under the lock that the wait releases, so a task posted since
        // runUntilIdle() is not slept through.
        if (!m_tasks.empty())
            continue;
        auto wakeAt = deadline;
        // Waiting does not move a virtual clock, so only real-time timers shorten the wait.
        if (!m_clock->isVirtual() && !m_timers.empty()) {
            double wait = m_timers.begin()->first.fireTime - m_clock->now();
            auto timerWake = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wait > 0 ? wait : 0));
            if (timerWake < wakeAt)
                wakeAt = timerWake;
        }
        // Short slices keep predicates that watch other threads' state responsive.
        auto slice = steady_clock::now() + milliseconds(20);
        m_wakeup.wait_until(lock, std::min(wakeAt, slice));
    }
}

void RunLoop::run()
{
    TOV_ASSERT_MAIN_THREAD("RunLoop::run");
    {
        std::lock_guard lock(m_mutex);
        // A stop() made before run() is therefore forgotten.
        m_stopRequested = false;
    }
    while (true) {
        processReady();
        std::unique_lock lock(m_mutex);
        // Tested after processReady(), so a stop() from a task lets the rest of its batch and the
        // due timers finish first.
        if (m_stopRequested)
            return;
        if (!m_tasks.empty())
            continue;
        if (m_timers.empty() || m_clock->isVirtual()) {
            // No pending timer can come due by waiting here, so only a notification ends the wait;
            // postAfter() sends one, and the loop then works out a new wait.
            m_wakeup.wait(lock);
        } else {
            double wait = m_timers.begin()->first.fireTime - m_clock->now();
            if (wait > 0)
                m_wakeup.wait_for(lock, std::chrono::duration<double>(wait));
        }
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that run() cannot miss it between its test and its wait.
        m_stopRequested = true;
    }
    m_wakeup.notify_all();
}

void RunLoop::reset()
{
    // Destroyed outside the lock: a task's captures may post from their destructors.
    std::deque<Task> tasks;
    std::map<TimerKey, std::pair<TimerId, Task>> timers;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
        timers.swap(m_timers);
        m_timerKeys.clear();
    }
}

void RunLoop::cancelAllTimers()
{
    // Destroyed outside the lock, as in reset().
    std::map<TimerKey, std::pair<TimerId, Task>> timers;
    {
        std::lock_guard lock(m_mutex);
        timers.swap(m_timers);
        m_timerKeys.clear();
    }
}

size_t RunLoop::pendingTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}

} // namespace tov
