#include "platform/foundation/SettingsFileReader.h"

#include "platform/foundation/FileKind.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

namespace {

Error refused(int code, const std::string& path, const std::string& why)
{
    Error error = Error::fromErrno(code, path);
    error.userInfo[kLocalizedDescriptionKey] = path + " " + why;
    return error;
}

} // namespace

ErrorOr<std::string> SettingsFileReader::read(const std::filesystem::path& file, size_t maxBytes)
{
    const std::string path = file.string();
    // Non-blocking, so that opening a pipe returns at once instead of waiting for a
    // writer; the descriptor is checked before anything is read from it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return Error::fromErrno(errno, path);
    if (!S_ISREG(info.st_mode))
        return refused(EINVAL, path, std::string("is ") + describeFileKind(info.st_mode) + ", not a file");
    if (uint64_t(info.st_size) > maxBytes)
        return refused(EFBIG, path, "is larger than " + std::to_string(maxBytes) + " bytes");
    std::string contents;
    contents.reserve(size_t(info.st_size));
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Error::fromErrno(errno, path);
        if (n == 0)
            break;
        // The file may grow while it is read; the limit holds for what is read.
        if (contents.size() + size_t(n) > maxBytes)
            return refused(EFBIG, path, "is larger than " + std::to_string(maxBytes) + " bytes");
        contents.append(buffer, size_t(n));
    }
    return contents;
}

} // namespace tov
