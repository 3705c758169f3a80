#pragma once

// Time source of the main run loop. The app runs on the real monotonic clock; tests
// install a VirtualClock that moves only when told, so 0.2 s polls or 4-hour ages
// are tested without sleeping. Seconds as double since an arbitrary origin.

#include <atomic>
#include <memory>

namespace tov {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // A virtual clock never advances on its own: the run loop must not wait for it.
    virtual bool isVirtual() const { return false; }
};

class RealClock final : public Clock {
public:
    double now() const override;
};

class VirtualClock final : public Clock {
public:
    double now() const override { return m_now.load(); }
    bool isVirtual() const override { return true; }
    // Only the run loop moves it (RunLoop::advance), so timers fire in order.
    void set(double seconds) { m_now.store(seconds); }

private:
    std::atomic<double> m_now { 1000.0 };
};

} // namespace tov
