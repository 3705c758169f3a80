#pragma once

// The tar and gzip reader, one shared instance without state: untar a file into a
// folder, or ungzip it and untar what comes out (a gzip that holds no tar gives one file
// named without ".gz"). Errors carry libarchive's or zlib's message in
// "ZKOSArchiveErrorDomain". Any thread.

#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ZKOSTarGzipReader {
public:
    static std::shared_ptr<ZKOSTarGzipReader> sharedInstance();

    bool untarFileAtPathToDestinationError(const std::string& path, const std::string& destination, tov::Error* error,
        std::vector<ZKOSArchiveSkippedEntry>* skippedEntries = nullptr, const std::atomic<bool>* cancelled = nullptr);
    // allowPlainFile: a ".gz" may hold a single file instead of a tar (a ".tgz" may not).
    bool ungzipAndUntarFileAtPathToDestinationError(const std::string& path, const std::string& destination, bool allowPlainFile,
        tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries = nullptr, const std::atomic<bool>* cancelled = nullptr);
};
