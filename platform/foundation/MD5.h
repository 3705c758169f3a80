#pragma once

// MD5 digests as 32 lower-case hexadecimal digits, the form the app uses to key
// per-file settings. Not for security. Stateless; any thread.

#include "platform/foundation/ErrorOr.h"

#include <string>
#include <string_view>

namespace tov {

class MD5 {
public:
    // The digest of the bytes (a std::string holds UTF-8 text or raw bytes alike).
    static std::string hex(std::string_view bytes);
    // The digest of a file's contents, read in blocks; an error when it cannot be read.
    static ErrorOr<std::string> hexOfFile(const std::string& path);
};

} // namespace tov
