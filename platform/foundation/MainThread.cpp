/*
 * Holds the process-wide switch for the main-thread checks, and the function that reports a
 * violation and aborts.
 */
#include "platform/foundation/MainThread.h"

#include <cstdio>
#include <cstdlib>

namespace tov {

namespace {

#ifdef NDEBUG
std::atomic<bool> s_enabled { false };
#else
std::atomic<bool> s_enabled { true };
#endif

}

bool mainThreadChecksEnabled()
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    return s_enabled.load(std::memory_order_relaxed);
}

void setMainThreadChecksEnabled(bool enabled)
{
    s_enabled.store(enabled, std::memory_order_relaxed);
}

void mainThreadViolation(const char* where)
{
    std::fprintf(stderr,
        "%s is main thread only and was called from another thread: post the call to the main queue "
        "(tov::dispatchAsyncMain or DispatchQueue::main()->async) and touch the object there.\n",
        where);
    std::fflush(stderr);
    std::abort();
}

}
