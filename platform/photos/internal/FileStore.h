#pragma once

// File helpers of the library's folder: exclusive creation (never overwriting), copies
// that leave nothing behind on failure, and outside names reduced to safe data.
// Stateless; any thread.

#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov::photos {

// Copies source to a new file at destination (which must not exist), flushing it to
// disk; on failure removes what it wrote.
ErrorOr<void> copyFileExclusive(const std::string& source, const std::string& destination);
// flush: to disk before it returns, so the file is whole after a power cut too.
ErrorOr<void> writeFileExclusive(const std::string& destination, const std::vector<uint8_t>& data, bool flush = true);
ErrorOr<std::vector<uint8_t>> readFile(const std::string& path);
// rename(2), which never crosses the library's folder, so it is atomic.
ErrorOr<void> moveFile(const std::string& source, const std::string& destination);
ErrorOr<void> makeFolder(const std::string& path);

// The last path component of an outside name ("a/b/c.jpg" -> "c.jpg"); "" for
// empty, "." and "..".
std::string lastPathComponent(const std::string& name);
// The extension of a name reduced to lower-case letters and digits (at most 8),
// or "" when there is none.
std::string safeExtension(const std::string& name);
std::string toLower(std::string text);

} // namespace tov::photos
