#pragma once

// A timer for per-frame work, in step with the display: calls its callback every
// 1/60 s of the main loop's clock (virtual in tests) until invalidated, with the
// frame's timestamp. Main thread only. The caller holds it; the scheduled tick holds
// it only weakly, so dropping the last reference stops it. The callback may pause
// or invalidate the link, or drop the last reference to it.

#include <cstdint>
#include <functional>
#include <memory>

namespace tov {

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Callback = std::function<void(DisplayLink&)>;
    static std::shared_ptr<DisplayLink> create(Callback callback);
    ~DisplayLink();

    // Starts ticking on the main run loop.
    void start();
    void invalidate();
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    // The clock time of the frame being handled, and the frame interval.
    double timestamp() const { return m_timestamp; }
    double duration() const { return kFrameDuration; }

    static constexpr double kFrameDuration = 1.0 / 60.0;

private:
    explicit DisplayLink(Callback callback)
        : m_callback(std::move(callback))
    {
    }
    void schedule();

    Callback m_callback;
    bool m_running { false };
    bool m_paused { false };
    double m_timestamp { 0 };
    uint64_t m_timer { 0 };
};

} // namespace tov
