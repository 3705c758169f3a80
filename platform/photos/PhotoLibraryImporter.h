#pragma once

// Brings media files into the photo library the way a simulator's "add media" does:
// each photo or video (folders are walked, in name order; hidden names are passed
// over) is copied in, one index transaction per file, with its creation date and
// location from its own metadata (EXIF, QuickTime), else the file's modification
// time. Everything else it meets is skipped with the real reason: not media, does not
// decode, cannot be read (permission denied, also for a whole folder), not a regular
// file (a named pipe, socket or device is never opened for reading), a link to a
// folder (not followed). Report lines quote outside names with control characters
// escaped. Blocking; call it off the main thread or from a command-line tool. Used by
// `tovanique --import`; several processes may import into one library at once.

#include "platform/photos/PhotoLibrary.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tov {

class PhotoLibraryImporter {
public:
    struct Imported {
        std::string path;
        std::string localIdentifier;
    };
    struct Skipped {
        std::string path;
        std::string reason;
    };
    struct Report {
        std::vector<Imported> imported;
        std::vector<Skipped> skipped;
    };

    explicit PhotoLibraryImporter(std::shared_ptr<PhotoLibrary> library)
        : m_library(std::move(library))
    {
    }

    // Imports every path (files and folders); tells print one line per file.
    Report importPaths(const std::vector<std::string>& paths, const std::function<void(const std::string&)>& print = {});

    // The `--import` command: imports into the current device's library, prints to
    // standard output, and returns the exit status: 0 when every file was imported,
    // 1 when some were skipped, 2 for no paths or a library that cannot be opened.
    static int runCommand(const std::vector<std::string>& paths);

private:
    ErrorOr<std::string> importFile(const std::string& path, std::string& description);

    std::shared_ptr<PhotoLibrary> m_library;
};

} // namespace tov
