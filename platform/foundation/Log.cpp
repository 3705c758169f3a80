/*
 * Sends each log line to the installed sink, or to standard error when there is none, with one
 * mutex covering both the choice and the write.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace tov {

namespace {
std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Guarded by logMutex().
std::function<void(const std::string&)>& logSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}
}

void logLine(const std::string& line)
{
    // Stays locked while the sink runs, so a sink must not call logLine or setLogSink itself.
    std::lock_guard lock(logMutex());
    if (logSink()) {
        logSink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void setLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

} // namespace tov
