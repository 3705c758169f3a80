#include "platform/foundation/Timer.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace tov {

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block)
{
    TOV_ASSERT_MAIN_THREAD("Timer::scheduledTimer");
    auto timer = std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(block)));
    timer->m_startTime = RunLoop::main().now();
    timer->m_fireTime = timer->m_startTime + timer->m_interval;
    timer->schedule();
    return timer;
}

Timer::Timer(double interval, bool repeats, Block block)
    : m_interval(interval >= kMinimumInterval ? interval : kMinimumInterval)
    , m_repeats(repeats)
    , m_block(std::move(block))
{
}

Timer::~Timer()
{
    if (m_valid && m_runLoopTimer)
        RunLoop::main().cancelTimer(m_runLoopTimer);
}

// The loop's task holds the timer: a scheduled timer lives until it is done. A task
// the loop drops unrun ends the timer, so that its block, which often holds the
// timer's owner while the owner holds the timer, lets go of it.
struct Timer::ScheduledFiring {
    std::shared_ptr<Timer> timer;
    bool ran { false };
    ~ScheduledFiring()
    {
        if (!ran && timer)
            timer->taskDropped();
    }
};

void Timer::schedule()
{
    auto firing = std::make_shared<ScheduledFiring>();
    firing->timer = shared_from_this();
    double delay = m_fireTime - RunLoop::main().now();
    m_runLoopTimer = RunLoop::main().postAfter(delay > 0 ? delay : 0, [firing] {
        firing->ran = true;
        firing->timer->onFire();
    });
}

void Timer::taskDropped()
{
    m_valid = false;
    m_runLoopTimer = 0;
    auto block = std::move(m_block);
    m_block = nullptr;
}

void Timer::onFire()
{
    m_runLoopTimer = 0;
    if (!m_valid)
        return;
    if (!m_repeats) {
        // Invalid before the block runs, as the platform's one-shot timers are.
        auto block = std::move(m_block);
        invalidate();
        if (block)
            block(*this);
        return;
    }
    // The block may drop the last outside reference; keep it alive through the call.
    auto self = shared_from_this();
    if (m_block)
        m_block(*this);
    if (!m_valid)
        return;
    // Next slot on the original grid after now; computed from the start so rounding
    // never drifts, and slots a busy loop missed are skipped.
    ++m_firings;
    double now = RunLoop::main().now();
    double next = m_startTime + static_cast<double>(m_firings + 1) * m_interval;
    if (next <= now) {
        m_firings = static_cast<uint64_t>(std::floor((now - m_startTime) / m_interval));
        next = m_startTime + static_cast<double>(m_firings + 1) * m_interval;
    }
    m_fireTime = next;
    schedule();
}

void Timer::invalidate()
{
    TOV_ASSERT_MAIN_THREAD("Timer::invalidate");
    if (!m_valid)
        return;
    // Cancelling drops the loop's reference, which may be the last one.
    auto self = weak_from_this().lock();
    m_valid = false;
    if (m_runLoopTimer) {
        RunLoop::main().cancelTimer(m_runLoopTimer);
        m_runLoopTimer = 0;
    }
    // Released now: the block's captures must not outlive the timer's usefulness.
    auto block = std::move(m_block);
    m_block = nullptr;
}

void Timer::fire()
{
    TOV_ASSERT_MAIN_THREAD("Timer::fire");
    if (!m_valid)
        return;
    if (!m_repeats) {
        auto block = std::move(m_block);
        invalidate();
        if (block)
            block(*this);
        return;
    }
    auto self = shared_from_this();
    if (m_block)
        m_block(*this);
}

} // namespace tov
