#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/StagedFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tov {

namespace {

ErrorOr<void> writeAll(int fd, std::string_view data, const std::string& path)
{
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Error::fromErrno(errno, path);
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

// rename(2) that fails with EEXIST instead of replacing the destination. File
// systems without RENAME_NOREPLACE get a hard link and an unlink, which fail the
// same way; one without links either falls back to a checked rename.
int renameWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(from, to) == 0)
        return ::unlink(from) == 0 ? 0 : errno;
    if (errno == EEXIST)
        return EEXIST;
    if (::access(to, F_OK) == 0)
        return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

} // namespace

std::string AtomicFile::temporaryPrefix(const std::filesystem::path& file)
{
    return file.filename().string() + ".tmp-";
}

ErrorOr<void> AtomicFile::write(const std::filesystem::path& file, std::string_view data)
{
    auto folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error::fromErrno(error.value(), folder.string());

    // The writer's pid is part of the name so a later reader can tell a crashed
    // writer's leftovers from a live one's work in progress.
    std::string pattern = (folder / (temporaryPrefix(file) + std::to_string(::getpid()) + "-XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, pattern);
    auto fail = [&](Error failure) -> ErrorOr<void> {
        ::close(fd);
        ::unlink(pattern.c_str());
        return failure;
    };
    if (auto written = writeAll(fd, data, pattern); written.isError())
        return fail(written.releaseError());
    if (::fsync(fd) != 0)
        return fail(Error::fromErrno(errno, pattern));
    if (::close(fd) != 0) {
        int closeError = errno;
        ::unlink(pattern.c_str());
        return Error::fromErrno(closeError, pattern);
    }
    if (::rename(pattern.c_str(), file.c_str()) != 0) {
        int renameError = errno;
        ::unlink(pattern.c_str());
        return Error::fromErrno(renameError, file.string());
    }
    StagedFile::syncFolder(folder);
    return {};
}

void AtomicFile::removeStaleTemporaries(const std::filesystem::path& file)
{
    auto folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    std::string prefix = temporaryPrefix(file);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // "<pid>-XXXXXX": a live writer's file is left alone.
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        bool writerAlive = pid > 0 && end && *end == '-' && (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (!writerAlive)
            std::filesystem::remove(entry.path(), error);
    }
}

ErrorOr<std::filesystem::path> AtomicFile::setAside(const std::filesystem::path& file, std::string_view suffix)
{
    // However many copies pile up, each keeps its own name; the bound only stops a
    // folder that refuses every name from looping for ever.
    constexpr int kMostCopies = 100000;
    for (int number = 1; number <= kMostCopies; ++number) {
        std::filesystem::path aside = file;
        aside += std::string(suffix);
        if (number > 1)
            aside += "-" + std::to_string(number);
        int error = renameWithoutReplacing(file.c_str(), aside.c_str());
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return Error::fromErrno(error, file.string());
    }
    return Error::fromErrno(EEXIST, file.string());
}

} // namespace tov
