/*
 * Keeps one process-wide set of limits behind a mutex and hands out copies, so the values a caller
 * holds stay the same while another thread sets new ones.
 */
#include "library/archives/ZKOSArchiveExtractionLimits.h"

#include <mutex>

namespace {

std::mutex& limitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by limitsMutex().
ZKOSArchiveExtractionLimits& storedLimits()
{
    static ZKOSArchiveExtractionLimits limits;
    return limits;
}

}

ZKOSArchiveExtractionLimits ZKOSArchiveExtractionLimits::current()
{
    std::lock_guard lock(limitsMutex());
    return storedLimits();
}

void ZKOSArchiveExtractionLimits::setCurrent(const ZKOSArchiveExtractionLimits& limits)
{
    std::lock_guard lock(limitsMutex());
    storedLimits() = limits;
}

void ZKOSArchiveExtractionLimits::reset()
{
    // setCurrent() takes the lock; holding it here as well would deadlock, as std::mutex is not
    // recursive.
    setCurrent(ZKOSArchiveExtractionLimits {});
}
