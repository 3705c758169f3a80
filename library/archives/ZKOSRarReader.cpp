/*
 * Forwards a rar extraction to the common libarchive code, adding the stored path and the Rar
 * format to what the caller passes. The password takes no part in the request, and the result
 * comes straight back from that code.
 */
#include "library/archives/ZKOSRarReader.h"

#include "library/archives/ZKOSLibarchiveExtraction.h"

std::shared_ptr<ZKOSRarReader> ZKOSRarReader::create(std::string path)
{
    if (path.empty())
        return nullptr;
    return std::shared_ptr<ZKOSRarReader>(new ZKOSRarReader(std::move(path)));
}

ZKOSRarReader::ZKOSRarReader(std::string path)
    : m_path(std::move(path))
{
}

bool ZKOSRarReader::extractFilesToOverwriteError(const std::string& destination, bool overwrite, tov::Error* error,
    std::vector<ZKOSArchiveSkippedEntry>* skippedEntries, const std::atomic<bool>* cancelled)
{
    return ZKOSLibarchiveExtraction::extractReportingError({ m_path, ZKOSLibarchiveExtraction::Format::Rar, destination, overwrite, cancelled }, error,
        skippedEntries);
}
