#pragma once

// Replaces a file's contents atomically: the data goes to a new temporary file next
// to it (created exclusively), is flushed to disk, and is renamed over the target, so
// a crash at any point leaves either the old file or the new one. Stateless and
// thread-safe; concurrent writers of one file must serialise themselves.

#include "platform/foundation/ErrorOr.h"

#include <filesystem>
#include <string_view>

namespace tov {

class AtomicFile {
public:
    // Creates missing parent folders. On failure the target is untouched and no
    // temporary file remains.
    static ErrorOr<void> write(const std::filesystem::path& file, std::string_view data);

    // Removes temporaries a crashed writer of file left behind (ones whose writing
    // process is gone).
    static void removeStaleTemporaries(const std::filesystem::path& file);

    // The prefix of file's temporaries: "<name>.tmp-".
    static std::string temporaryPrefix(const std::filesystem::path& file);

    // Moves a file that cannot be read out of the way, keeping it for whoever wants
    // to look at it: renamed to "<name><suffix>", or "<name><suffix>-2", "-3"... when
    // earlier copies are there, never replacing one. Returns the name it now has.
    static ErrorOr<std::filesystem::path> setAside(const std::filesystem::path& file, std::string_view suffix = ".unreadable");
};

} // namespace tov
