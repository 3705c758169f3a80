/*
 * Builds a repeating tick from one-shot timers: each tick books its successor, so at most one is
 * pending and m_timer holds its id, or 0 for none.
 */
#include "platform/ui/DisplayLink.h"

#include "platform/foundation/RunLoop.h"

namespace tov {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback)
{
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

DisplayLink::~DisplayLink()
{
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
}

void DisplayLink::start()
{
    if (m_running)
        return;
    m_running = true;
    schedule();
}

void DisplayLink::invalidate()
{
    m_running = false;
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
    m_timer = 0;
}

void DisplayLink::setPaused(bool paused)
{
    // Pausing leaves the timer running: ticks still update the timestamp and only the callback is
    // skipped.
    m_paused = paused;
}

void DisplayLink::schedule()
{
    std::weak_ptr<DisplayLink> weak = weak_from_this();
    m_timer = RunLoop::main().postAfter(kFrameDuration, [weak] {
        auto self = weak.lock();
        if (!self || !self->m_running)
            return;
        // This timer has fired, so its id is dropped before schedule() stores the next one.
        self->m_timer = 0;
        self->m_timestamp = RunLoop::main().now();
        // The next frame is booked before the callback, which may invalidate it.
        self->schedule();
        if (!self->m_paused && self->m_callback)
            self->m_callback(*self);
    });
}

} // namespace tov
