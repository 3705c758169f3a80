#pragma once

// The main run loop: owns the UI thread's work. Any thread may post tasks and timed
// tasks; only the bound (main) thread runs them, in posting order, timed tasks in
// fire-time order (ties in posting order). There is one mode and it always runs,
// so timers also fire while a touch is being tracked.
//
// Time comes from an injectable Clock. With a VirtualClock, time moves only in
// advance(), and runUntil() waits in wall time for work posted by other threads.

#include "platform/foundation/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace tov {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;

    static RunLoop& main();

    // The calling thread becomes the loop's thread (the app's or the test's main).
    void bindToCurrentThread();
    bool isCurrentThread() const;

    void setClock(std::shared_ptr<Clock> clock);
    double now() const;
    bool usesVirtualClock() const;

    // Thread-safe; wakes the loop.
    void post(Task task);
    // Thread-safe; runs on the loop once the clock reaches now() + seconds.
    TimerId postAfter(double seconds, Task task);
    // Thread-safe; a timer that has not fired yet never will. Unknown ids are ignored.
    void cancelTimer(TimerId id);

    // Runs until stop(). Main thread only.
    void run();
    void stop();

    // Runs every ready task and due timer, including ones they post. Main thread only.
    void runUntilIdle();
    // Virtual clock: moves time forward by seconds, firing timers in time order with
    // the clock set to each one's fire time. Main thread only.
    void advance(double seconds);
    // Runs work until predicate() holds (true) or wallTimeoutSeconds of real time
    // pass (false), never hanging. Main thread only.
    bool runUntil(const std::function<bool()>& predicate, double wallTimeoutSeconds = 10.0);

    // Drops every pending task and timer (between tests, and at the process's end once
    // the workers are done, so what their blocks hold goes while everything it uses is
    // still there).
    void reset();
    // Drops every timer not yet fired and keeps the posted tasks (the process's end:
    // nothing timed runs any more, while a worker's sync to the main queue still does).
    void cancelAllTimers();
    size_t pendingTimerCount() const;

private:
    RunLoop();
    // Runs one batch of ready tasks and due timers; true if anything ran.
    bool processReady();
    bool runOneDueTimer(double dueBy);

    struct TimerKey {
        double fireTime;
        uint64_t sequence;
        bool operator<(const TimerKey& other) const
        {
            return fireTime < other.fireTime || (fireTime == other.fireTime && sequence < other.sequence);
        }
    };

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::deque<Task> m_tasks;
    std::map<TimerKey, std::pair<TimerId, Task>> m_timers;
    std::map<TimerId, TimerKey> m_timerKeys;
    uint64_t m_nextSequence { 1 };
    std::shared_ptr<Clock> m_clock;
    std::thread::id m_thread;
    bool m_stopRequested { false };
};

inline bool isMainThread() { return RunLoop::main().isCurrentThread(); }

} // namespace tov
