#include "library/screens/ZKLibraryFileTransfer.h"

#include "frame/base/ZKFileMove.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "platform/foundation/StagedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZKLibraryFileTransfer {

namespace {

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd { -1 };
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The copy buffer: large enough that a video needs few system calls.
constexpr size_t kCopyBufferSize = 1 << 20;

}

tov::ErrorOr<void> moveItem(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    // Another file system, or one without the no-replace flag: the frame's move copies
    // exclusively and removes the source.
    if (error == EXDEV || error == EINVAL || error == ENOSYS) {
        if (ZKFileMove::moveItem(from, to))
            return {};
        return tov::Error::fromErrno(EIO, from);
    }
    return tov::Error::fromErrno(error, from);
}

tov::ErrorOr<void> copyFile(const std::string& from, const std::string& to)
{
    // Not blocking on a pipe: what is not a regular file is refused before any read.
    FileDescriptor in { ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (in.fd < 0)
        return tov::Error::fromErrno(errno, from);
    struct stat info { };
    if (::fstat(in.fd, &info) != 0)
        return tov::Error::fromErrno(errno, from);
    if (!S_ISREG(info.st_mode))
        return tov::Error::fromErrno(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, from);
    auto staged = TRY(tov::StagedFile::create(to));
    std::vector<char> buffer(kCopyBufferSize);
    while (true) {
        ssize_t count = ::read(in.fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return tov::Error::fromErrno(errno, from);
        if (count == 0)
            break;
        TRY(staged->write(std::string_view(buffer.data(), static_cast<size_t>(count))));
    }
    return staged->commit();
}

std::string safeFileName(const std::string& outsideName, const std::string& fallback)
{
    std::string name = ZKOSFileEoesUtils::lastPathComponent(outsideName);
    // "/" is what is left of a name made of slashes only.
    if (name.empty() || name == "/" || name == "." || name == "..")
        return fallback;
    return name;
}

}
