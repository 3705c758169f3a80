#pragma once

// The one-time steps of the settings hub's start-up chain. Every activation walks the
// chain (reachability, consent, ad start, update check), but each step runs once for
// the life of the hub, that is of the process. Consent and tracking answers arrive on
// other queues, so the gates are atomic and may be asked from any thread.

#include <array>
#include <atomic>
#include <cstddef>

class ZKStartupChain {
public:
    enum class Step {
        ObserveReachability,
        GatherConsent,
        StartAds,
        CheckUpdate,
    };

    // True the first time the step is asked for (it should run now), false after.
    bool beginOnce(Step step) { return !m_begun[static_cast<size_t>(step)].exchange(true); }

private:
    std::array<std::atomic<bool>, 4> m_begun {};
};
