/*
 * Builds a folder under a hidden staging name and moves it to its final name in one step, relying
 * on StagedFile for the naming, the registration and the move that never replaces. The folder is
 * made and marked first, then filled by the caller through its staging path, and a commit or a
 * discard ends its life. Both set m_done, so the destructor's discard leaves a committed folder
 * alone.
 */
#include "platform/foundation/StagedFolder.h"

#include "platform/foundation/StagedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

StagedFolder::StagedFolder(std::filesystem::path finalPath, std::filesystem::path stagingPath)
    : m_finalPath(std::move(finalPath))
    , m_stagingPath(std::move(stagingPath))
{
}

StagedFolder::~StagedFolder() { discard(); }

ErrorOr<std::unique_ptr<StagedFolder>> StagedFolder::create(const std::filesystem::path& finalPath)
{
    auto staging = TRY(StagedFile::createStaging(finalPath, [](const std::filesystem::path& path) {
        if (::mkdir(path.c_str(), 0777) != 0)
            return errno;
        // The marker tells the sweep this folder is a staged one, not someone's folder
        // that happens to have such a name.
        int fd = ::open((path / StagedFile::kFolderMarker).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Saved before the cleanup, because rmdir may overwrite errno.
            int err = errno;
            ::rmdir(path.c_str());
            return err;
        }
        ::close(fd);
        return 0;
    }));
    return std::unique_ptr<StagedFolder>(new StagedFolder(finalPath, staging));
}

ErrorOr<void> StagedFolder::commit()
{
    if (m_done)
        return Error::fromErrno(EBADF, m_stagingPath.string());
    StagedFile::stopHereWhenAsked();
    // The files' data first: a folder moved into place holds only whole files.
    if (int fd = ::open(m_stagingPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    ::unlink((m_stagingPath / StagedFile::kFolderMarker).c_str());
    if (int err = StagedFile::moveNoReplace(m_stagingPath, m_finalPath); err != 0) {
        // Also sets m_done, so a commit tried again after this failure gets EBADF.
        discard();
        return Error::fromErrno(err, m_finalPath.string());
    }
    m_done = true;
    StagedFile::forgetStaging(m_stagingPath);
    // A bare name such as "out" has an empty parent path, which stands for the current folder.
    auto folder = m_finalPath.parent_path();
    StagedFile::syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return {};
}

void StagedFolder::discard()
{
    if (m_done)
        return;
    m_done = true;
    std::error_code error;
    std::filesystem::remove_all(m_stagingPath, error);
    StagedFile::forgetStaging(m_stagingPath);
}

} // namespace tov
