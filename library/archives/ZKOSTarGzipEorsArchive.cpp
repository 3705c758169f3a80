/*
 * Picks the tar or gzip route for an archive by its extension and, for "gz", works out a
 * destination without the ".tar" ending. The extraction itself is done by the one reader instance.
 */
#include "library/archives/ZKOSTarGzipEorsArchive.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/archives/ZKOSTarGzipReader.h"

#include <filesystem>

namespace fs = std::filesystem;

std::shared_ptr<ZKOSTarGzipEorsArchive> ZKOSTarGzipEorsArchive::create(std::string path)
{
    return std::shared_ptr<ZKOSTarGzipEorsArchive>(new ZKOSTarGzipEorsArchive(std::move(path)));
}

bool ZKOSTarGzipEorsArchive::canListFileItems()
{
    return false;
}

bool ZKOSTarGzipEorsArchive::isCompressVideoFilePasswordProtected()
{
    return false;
}

bool ZKOSTarGzipEorsArchive::isCompressVideoFilePasswordValidate()
{
    return false;
}

std::string ZKOSTarGzipEorsArchive::gzipDestinationForDestFolder(const std::string& destFolder)
{
    // With a trailing slash the path would have an empty file name and so no extension. A lone "/"
    // is kept.
    std::string trimmed = destFolder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    fs::path folder(trimmed);
    if (folder.extension() != ".tar")
        return destFolder;
    // "/a/photos.tar/" is trimmed to "/a/photos.tar" and becomes "/a/photos"; if that exists
    // already, the destination is returned just as it was given.
    std::string withoutTar = (folder.parent_path() / folder.stem()).string();
    return ZKFileManagerPaths::isFileExists(withoutTar) ? destFolder : withoutTar;
}

bool ZKOSTarGzipEorsArchive::decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error)
{
    auto reader = ZKOSTarGzipReader::sharedInstance();
    std::vector<ZKOSArchiveSkippedEntry> skipped;
    const std::string extension = ZKFileManagerPaths::lowercaseExtension(fs::path(filePath).filename().string());
    bool success = false;
    // Any other extension runs no extraction: the result stays false and error is not touched.
    if (extension == "tar")
        success = reader->untarFileAtPathToDestinationError(filePath, destFolder, error, &skipped, cancellation());
    else if (extension == "gz")
        success = reader->ungzipAndUntarFileAtPathToDestinationError(filePath, gzipDestinationForDestFolder(destFolder), true, error, &skipped, cancellation());
    else if (extension == "tgz")
        success = reader->ungzipAndUntarFileAtPathToDestinationError(filePath, destFolder, false, error, &skipped, cancellation());
    setSkippedEntries(std::move(skipped));
    return success;
}
