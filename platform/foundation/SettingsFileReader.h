#pragma once

// Reads a small settings file (preferences, device settings, an index of the app's
// own) whole, refusing what could hang or swamp the caller: only a regular file is
// read (a pipe would block the open until a writer comes, a link to a device could be
// read for ever), and only up to a size limit. Stateless and thread-safe.

#include "platform/foundation/ErrorOr.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace tov {

class SettingsFileReader {
public:
    // Settings files hold a few kilobytes; this leaves room for any real one.
    static constexpr size_t kDefaultMaxBytes = 4 * 1024 * 1024;

    // The file's bytes. Errors of kPOSIXErrorDomain naming the path: ENOENT when there
    // is no file, EINVAL ("... is a pipe, not a file") for anything but a regular file
    // (a link is followed to what it names), EFBIG when it holds more than maxBytes, or
    // the reading's own error.
    static ErrorOr<std::string> read(const std::filesystem::path& file, size_t maxBytes = kDefaultMaxBytes);
};

} // namespace tov
