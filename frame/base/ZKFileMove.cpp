#include "frame/base/ZKFileMove.h"

#include "platform/foundation/StagedFile.h"
#include "platform/foundation/StagedFolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace ZKFileMove {

namespace {

bool existsNoFollow(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Copies a regular file's data into the open file out.
bool copyFileTo(const fs::path& from, int out)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool ok = true;
    // 64 KiB: large enough that the system-call count stays small, small enough for the stack.
    char buffer[64 * 1024];
    while (ok) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t written = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                ok = false;
                break;
            }
            done += written;
        }
    }
    ::close(in);
    return ok;
}

// Copies a regular file into a new file that must not exist yet; removes the partial
// copy on failure.
bool copyFileExclusive(const fs::path& from, const fs::path& to, mode_t mode)
{
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777 & ~(S_ISUID | S_ISGID));
    if (out < 0)
        return false;
    bool ok = copyFileTo(from, out);
    if (::close(out) != 0)
        ok = false;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

// Copies a file, a link or a folder tree to a destination that must not exist yet,
// inside a staged folder (so each name appears as it is written). On failure removes
// whatever it created there.
bool copyTreeExclusive(const fs::path& from, const fs::path& to)
{
    struct stat info;
    if (::lstat(from.c_str(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return copyFileExclusive(from, to, info.st_mode);
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        fs::copy_symlink(from, to, error);
        return !error;
    }
    if (!S_ISDIR(info.st_mode))
        return false;
    if (::mkdir(to.c_str(), info.st_mode & 0777) != 0)
        return false;
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        if (!copyTreeExclusive(it->path(), to / it->path().filename())) {
            error = std::make_error_code(std::errc::io_error);
            break;
        }
    }
    if (error) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return false;
    }
    return true;
}

}

Result renameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Result::Moved;
    int error = errno;
    if (error == EXDEV)
        return Result::CrossDevice;
    // A file system without the no-replace flag: check, then rename. The window between
    // the two is the best such a file system allows.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        if (existsNoFollow(to) || !existsNoFollow(from))
            return Result::Failed;
        if (::rename(from.c_str(), to.c_str()) == 0)
            return Result::Moved;
        return errno == EXDEV ? Result::CrossDevice : Result::Failed;
    }
    return Result::Failed;
}

bool copyItemStaged(const fs::path& from, const fs::path& to)
{
    struct stat info;
    if (::lstat(from.c_str(), &info) != 0 || existsNoFollow(to))
        return false;
    if (S_ISLNK(info.st_mode)) {
        // A link is made in one step anyway; staged all the same, so it never takes a
        // name someone took meanwhile.
        auto staging = tov::StagedFile::stagingPathFor(to);
        std::error_code error;
        fs::copy_symlink(from, staging, error);
        if (error)
            return false;
        if (tov::StagedFile::moveNoReplace(staging, to) != 0) {
            fs::remove(staging, error);
            return false;
        }
        return true;
    }
    if (S_ISREG(info.st_mode)) {
        auto staged = tov::StagedFile::create(to);
        if (staged.isError())
            return false;
        auto& file = *staged.value();
        if (!copyFileTo(from, file.fd()) || ::fchmod(file.fd(), info.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0)
            return false;
        return !file.commit().isError();
    }
    if (!S_ISDIR(info.st_mode))
        return false;
    // The tree is copied into a staged folder, which takes the name once it is whole.
    auto staged = tov::StagedFolder::create(to);
    if (staged.isError())
        return false;
    auto& folder = *staged.value();
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        if (!copyTreeExclusive(it->path(), folder.stagingPath() / it->path().filename()))
            return false;
    }
    if (error || ::chmod(folder.stagingPath().c_str(), info.st_mode & 0777) != 0)
        return false;
    return !folder.commit().isError();
}

bool moveItem(const fs::path& from, const fs::path& to)
{
    switch (renameNoReplace(from, to)) {
    case Result::Moved:
        return true;
    case Result::Failed:
        return false;
    case Result::CrossDevice:
        break;
    }
    if (!copyItemStaged(from, to))
        return false;
    // When the source cannot be removed completely, part of it may already be gone, so
    // the complete copy stays: nothing is lost, and the move is reported as failed.
    std::error_code error;
    fs::remove_all(from, error);
    return !error;
}

bool moveDirectChildren(const fs::path& from, const fs::path& to)
{
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename());
    if (error)
        return false;
    // Name order, so a failure always happens at the same point of the same folder.
    std::sort(names.begin(), names.end());

    std::vector<fs::path> moved;
    for (auto& name : names) {
        if (!moveItem(from / name, to / name)) {
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                moveItem(to / *it, from / *it);
            return false;
        }
        moved.push_back(name);
    }
    return true;
}

}
