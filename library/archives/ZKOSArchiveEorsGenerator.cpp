/*
 * Picks an adaptor for an archive by its name and passes zip creation on to VqZipArchive. The type
 * code from archiveTypeForCompressVideoPath() drives both canDecompressForPath() and the choice of
 * adaptor, so a new format needs a code there and a case in createArchiveForCompressVideoPath().
 * No state is kept between calls.
 */
#include "library/archives/ZKOSArchiveEorsGenerator.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKObjectDispatch.h"
#include "library/archives/VqZipArchive.h"
#include "library/archives/ZKOS7zEorsArchive.h"
#include "library/archives/ZKOSArchiveVolumeSet.h"
#include "library/archives/ZKOSRarEorsArchive.h"
#include "library/archives/ZKOSTarGzipEorsArchive.h"
#include "library/archives/ZKOSZipEorsArchive.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string fileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

}

// Judges by name alone; the file is neither opened nor required to exist. Known extensions are
// tried first, and only a name with none of them is tested as a volume of a zip or 7z set.
int64_t ZKOSArchiveEorsGenerator::archiveTypeForCompressVideoPath(const std::string& path)
{
    const std::string extension = ZKFileManagerPaths::lowercaseExtension(fileName(path));
    if (extension == "zip" || extension == "zipx" || extension == "cbz" || extension == "apk" || extension == "ipa" || extension == "jar")
        return 1;
    if (extension == "rar" || extension == "cbr")
        return 2;
    if (extension == "7z")
        return 3;
    if (extension == "tar")
        return 4;
    if (extension == "gz" || extension == "tgz")
        return 5;
    if (isMultiVolumeZipForPath(path))
        return 1;
    if (isMultiVolume7zForPath(path))
        return 3;
    return 0;
}

bool ZKOSArchiveEorsGenerator::canDecompressForPath(const std::string& path)
{
    return archiveTypeForCompressVideoPath(path) != 0;
}

bool ZKOSArchiveEorsGenerator::isMultiVolumeZipForPath(const std::string& path)
{
    // Only the last component is passed, so a folder name in the path cannot make a file look like
    // a volume.
    return ZKOSArchiveVolumeSet::isMultiVolumeZipName(fileName(path));
}

bool ZKOSArchiveEorsGenerator::isMultiVolume7zForPath(const std::string& path)
{
    return ZKOSArchiveVolumeSet::isMultiVolume7zName(fileName(path));
}

std::shared_ptr<ZKOSBaseEorsArchive> ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(const std::string& path)
{
    // Tar and gzip keep separate codes but share one adaptor.
    switch (archiveTypeForCompressVideoPath(path)) {
    case 1:
        return ZKOSZipEorsArchive::create(path);
    case 2:
        return ZKOSRarEorsArchive::create(path);
    case 3:
        return ZKOS7zEorsArchive::create(path);
    case 4:
    case 5:
        return ZKOSTarGzipEorsArchive::create(path);
    default:
        return nullptr;
    }
}

bool ZKOSArchiveEorsGenerator::createZipFileAtPathWithFilesAtPathsWithPassword(const std::string& zipPath, const std::vector<std::string>& paths,
    const std::string& password)
{
    return VqZipArchive::createZipFileAtPathWithFilesAtPathsWithPassword(zipPath, paths, password);
}

bool ZKOSArchiveEorsGenerator::createZipFileAtPathWithContentsOfDirectoryWithPassword(const std::string& zipPath, const std::string& directory,
    const std::string& password)
{
    // True keeps the folder's name: "/x/docs/a.txt" is stored as "docs/a.txt".
    return VqZipArchive::createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPassword(zipPath, directory, true, password);
}

bool ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(const std::string& zipPath, const std::vector<std::string>& paths,
    const std::string& password)
{
    // Has to come before front(), which is undefined on an empty vector.
    if (paths.empty())
        return false;
    // The first item sets the folder for all: with "/x/a.txt" first, "/x/b.txt" is stored as
    // "b.txt", while "/y/c.txt" makes the call fail.
    std::string parent = fs::path(paths.front()).lexically_normal().parent_path().string();
    return VqZipArchive::createZipFileAtPathWithNeedZipItemPathsParentDirectoryWithPasswordAndProgressHandler(zipPath, paths, parent, password, {});
}

void ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(const std::string& zipPath,
    const std::vector<std::string>& paths, const std::string& password, Completion completion)
{
    // Shared by both steps, since this method may return before either has run: the background
    // step writes the result and the main queue step reads it.
    auto result = std::make_shared<bool>(false);
    // Captures by value, so the task has its own copies of the paths and password after the
    // caller's strings are gone.
    ZKObjectDispatch::asyncTaskReturnOnMain(
        [=] { *result = createZipFileAtPathWithFileModelsAtPathsWithPassword(zipPath, paths, password); },
        [result, completion = std::move(completion)] {
            // Calling an empty std::function would throw, so a caller may leave the completion
            // out.
            if (completion)
                completion(*result, std::nullopt);
        });
}
