/*
 * Unpacks a 7z archive by passing its path, the destination and the cancellation to the shared
 * libarchive extraction, and answers both password questions with a fixed no.
 */
#include "library/archives/ZKOS7zEorsArchive.h"

#include "library/archives/ZKOSLibarchiveExtraction.h"

std::shared_ptr<ZKOS7zEorsArchive> ZKOS7zEorsArchive::create(std::string path)
{
    return std::shared_ptr<ZKOS7zEorsArchive>(new ZKOS7zEorsArchive(std::move(path)));
}

bool ZKOS7zEorsArchive::isCompressVideoFilePasswordProtected()
{
    return false;
}

bool ZKOS7zEorsArchive::isCompressVideoFilePasswordValidate()
{
    return false;
}

bool ZKOS7zEorsArchive::decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error)
{
    std::vector<ZKOSArchiveSkippedEntry> skipped;
    bool success = ZKOSLibarchiveExtraction::extractReportingError({ filePath, ZKOSLibarchiveExtraction::Format::SevenZip, destFolder, true, cancellation() }, error, &skipped);
    // Stored whether or not the extraction succeeded, so the list always comes from the latest
    // run.
    setSkippedEntries(std::move(skipped));
    return success;
}
