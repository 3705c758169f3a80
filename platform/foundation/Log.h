#pragma once

// The console log: one plain text line per message on standard error, safe from
// any thread (lines never interleave). Tests can capture the lines.

#include <functional>
#include <string>

namespace tov {

void logLine(const std::string& line);

// Replaces where lines go (nullptr restores standard error); for tests.
void setLogSink(std::function<void(const std::string&)> sink);

} // namespace tov
