/*
 * Answers password questions and extracts through the static functions of the zip class, giving
 * them the path, password and cancellation flag held by the base class on each call.
 */
#include "library/archives/ZKOSZipEorsArchive.h"

#include "library/archives/VqZipArchive.h"
#include "platform/foundation/Log.h"

std::shared_ptr<ZKOSZipEorsArchive> ZKOSZipEorsArchive::create(std::string path)
{
    return std::shared_ptr<ZKOSZipEorsArchive>(new ZKOSZipEorsArchive(std::move(path)));
}

bool ZKOSZipEorsArchive::isCompressVideoFilePasswordProtected()
{
    return VqZipArchive::isFilePasswordProtectedAtPath(filePath);
}

bool ZKOSZipEorsArchive::isCompressVideoFilePasswordValidate()
{
    // Only yes or no is wanted here, so no error is collected.
    return VqZipArchive::isPasswordValidForArchiveAtPathPasswordError(filePath, password(), nullptr);
}

bool ZKOSZipEorsArchive::decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error)
{
    std::vector<ZKOSArchiveSkippedEntry> skipped;
    bool success = VqZipArchive::unzipFileAtPathToDestinationOverwritePasswordError(filePath, destFolder, true, password(), error, &skipped, cancellation());
    // Set before the result is looked at, so a failed extraction reports its skipped entries too.
    setSkippedEntries(std::move(skipped));
    if (!success)
        tov::logLine("No success");
    return success;
}
