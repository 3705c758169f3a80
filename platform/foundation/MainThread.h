#pragma once

// The check every "main thread only" entry point makes: the caller must be on the
// main run loop's thread. A call from anywhere else is a programmer error that
// corrupts state silently, so debug builds and every test binary (the test main
// switches the checks on) stop at once, naming the entry point and how to get onto
// the main thread. A release build of the app pays one relaxed load per check.

#include "platform/foundation/RunLoop.h"

#include <atomic>

namespace tov {

// On in debug builds, off in release builds until switched on (the test main does).
bool mainThreadChecksEnabled();
void setMainThreadChecksEnabled(bool enabled);

// Prints "<where> is main thread only ..." with the way to hop, then aborts.
[[noreturn]] void mainThreadViolation(const char* where);

}

#define TOV_ASSERT_MAIN_THREAD(where)                                   \
    do {                                                                \
        if (::tov::mainThreadChecksEnabled() && !::tov::isMainThread()) \
            ::tov::mainThreadViolation(where);                          \
    } while (0)
