#pragma once

// The process's end as running work sees it. DispatchQueue::finishWorkBeforeExit
// announces it once the queues are closed, after which a task posted to a worker
// queue is destroyed unrun: work that waits for a chain of such tasks (an export
// feeding its encoder step by step) gives up when stop is requested on this token,
// rather than wait for steps that never come. Thread-safe; never destroyed.

#include <stop_token>

namespace tov {

class ProcessExit {
public:
    static std::stop_token stopToken();
    static bool isAnnounced();
    // Requests stop; later calls change nothing.
    static void announce();
};

} // namespace tov
