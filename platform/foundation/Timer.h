#pragma once

// A timer on the main run loop: one-shot or repeating, fired by the loop's clock (the
// virtual clock in tests). A repeating timer keeps its schedule: its n-th firing is
// due at start + n × interval however late the previous one ran; firings missed by a
// busy loop are skipped, never bunched. The loop holds a scheduled timer (and so its
// block) until it is invalidated or a one-shot timer has fired. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace tov {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Intervals below kMinimumInterval are raised to it.
    static constexpr double kMinimumInterval = 0.0001;

    // The block may invalidate the timer. A block that captures a shared_ptr keeps
    // that object alive while the timer is scheduled; capture a weak_ptr otherwise.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

    // Calls (target->*action)(timer) while target lives; a firing that finds the
    // target gone invalidates the timer.
    template <typename T>
    static std::shared_ptr<Timer> scheduledTimer(double interval, const std::shared_ptr<T>& target, void (T::*action)(Timer&), bool repeats)
    {
        std::weak_ptr<T> weakTarget = target;
        return scheduledTimer(interval, repeats, [weakTarget, action](Timer& timer) {
            if (auto strongTarget = weakTarget.lock())
                ((*strongTarget).*action)(timer);
            else
                timer.invalidate();
        });
    }

    ~Timer();

    // Stops the timer for good and releases its block.
    void invalidate();
    bool isValid() const { return m_valid; }
    // Runs the block now; a one-shot timer is then invalidated, a repeating one keeps
    // its schedule.
    void fire();

    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // Clock time of the next firing (the main loop's clock).
    double fireTime() const { return m_fireTime; }

private:
    Timer(double interval, bool repeats, Block block);
    void schedule();
    void onFire();
    // The loop dropped the scheduled task without running it (a reset, the loop's end).
    void taskDropped();
    struct ScheduledFiring;

    // Main thread only.
    double m_interval;
    bool m_repeats;
    Block m_block;
    bool m_valid { true };
    double m_startTime { 0 };
    uint64_t m_firings { 0 };
    double m_fireTime { 0 };
    uint64_t m_runLoopTimer { 0 };
};

} // namespace tov
