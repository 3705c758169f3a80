/*
 * Translates tar and gzip requests into formats of the common libarchive code, with overwriting
 * always on.
 */
#include "library/archives/ZKOSTarGzipReader.h"

#include "library/archives/ZKOSLibarchiveExtraction.h"

std::shared_ptr<ZKOSTarGzipReader> ZKOSTarGzipReader::sharedInstance()
{
    // Made on the first call; C++ guarantees that this happens once even when several threads
    // arrive together.
    static auto instance = std::make_shared<ZKOSTarGzipReader>();
    return instance;
}

bool ZKOSTarGzipReader::untarFileAtPathToDestinationError(const std::string& path, const std::string& destination, tov::Error* error,
    std::vector<ZKOSArchiveSkippedEntry>* skippedEntries, const std::atomic<bool>* cancelled)
{
    return ZKOSLibarchiveExtraction::extractReportingError({ path, ZKOSLibarchiveExtraction::Format::Tar, destination, true, cancelled }, error,
        skippedEntries);
}

bool ZKOSTarGzipReader::ungzipAndUntarFileAtPathToDestinationError(const std::string& path, const std::string& destination, bool allowPlainFile,
    tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries, const std::atomic<bool>* cancelled)
{
    // The choice of format is the only effect of allowPlainFile: Gzip accepts a single file as
    // content, TarGzip insists on a tar.
    auto format = allowPlainFile ? ZKOSLibarchiveExtraction::Format::Gzip : ZKOSLibarchiveExtraction::Format::TarGzip;
    return ZKOSLibarchiveExtraction::extractReportingError({ path, format, destination, true, cancelled }, error, skippedEntries);
}
