/*
 * File helpers on POSIX calls that report failures as errors carrying the path. The two exclusive
 * writers share a path: createExclusive opens a new file, writeAll fills it, and finish flushes,
 * closes and, after an error, removes it. So a failed write does not leave a partial file under
 * the destination name, unless the unlink itself fails. The name helpers at the end reduce an
 * incoming file name to a last component or a short lowercase extension.
 */
#include "platform/photos/internal/FileStore.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace tov::photos {

namespace {
ErrorOr<void> writeAll(int fd, const uint8_t* data, size_t size, const std::string& path)
{
    while (size > 0) {
        // write may accept only part of the data; the pointer and the remaining size advance by
        // what was taken, and an interrupted call is repeated.
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Error::fromErrno(errno, path);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return {};
}

ErrorOr<int> createExclusive(const std::string& path)
{
    // O_EXCL makes an existing destination an error instead of overwriting it. Since that fails
    // before finish is reached, the existing file is not unlinked.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    return fd;
}

// Takes over the descriptor and closes it in every case. The first error is the one returned; a
// failed fsync or close also counts as a failed write, because the system may report a delayed
// write error only then.
ErrorOr<void> finish(int fd, ErrorOr<void> result, const std::string& path, bool flush = true)
{
    if (flush && !result.isError() && ::fsync(fd) != 0)
        result = Error::fromErrno(errno, path);
    if (::close(fd) != 0 && !result.isError())
        result = Error::fromErrno(errno, path);
    if (result.isError())
        ::unlink(path.c_str());
    return result;
}
}

ErrorOr<void> copyFileExclusive(const std::string& source, const std::string& destination)
{
    // Not blocking on a pipe; what was opened is refused below unless it is a file.
    int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return Error::fromErrno(errno, source);
    struct stat info { };
    if (::fstat(in, &info) != 0) {
        // Saved before close, which may change errno.
        int err = errno;
        ::close(in);
        return Error::fromErrno(err, source);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(in);
        return Error::fromErrno(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, source);
    }
    auto out = createExclusive(destination);
    if (out.isError()) {
        ::close(in);
        return out.releaseError();
    }
    int fd = out.value();
    // Starts as success, so an empty source yields an empty destination file.
    ErrorOr<void> result;
    std::vector<uint8_t> buffer(1 << 20);
    while (true) {
        ssize_t count = ::read(in, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result = Error::fromErrno(errno, source);
            break;
        }
        if (count == 0)
            break;
        result = writeAll(fd, buffer.data(), static_cast<size_t>(count), destination);
        if (result.isError())
            break;
    }
    ::close(in);
    return finish(fd, std::move(result), destination);
}

ErrorOr<void> writeFileExclusive(const std::string& destination, const std::vector<uint8_t>& data, bool flush)
{
    int fd = TRY(createExclusive(destination));
    // The write happens while the arguments are evaluated, so finish receives its outcome. With
    // flush false the data may still be only in the system's cache on return.
    return finish(fd, writeAll(fd, data.data(), data.size(), destination), destination, flush);
}

ErrorOr<std::vector<uint8_t>> readFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, path);
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return Error::fromErrno(err, path);
        }
        if (count == 0)
            break;
        data.insert(data.end(), buffer, buffer + count);
    }
    ::close(fd);
    return data;
}

ErrorOr<void> moveFile(const std::string& source, const std::string& destination)
{
    // rename replaces an existing destination file in one step, and fails when the two paths are
    // on different file systems.
    if (::rename(source.c_str(), destination.c_str()) != 0)
        return Error::fromErrno(errno, source);
    return {};
}

ErrorOr<void> makeFolder(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports failure without throwing; a folder that already exists is
    // not an error.
    std::filesystem::create_directories(path, error);
    if (error)
        return Error::fromErrno(error.value(), path);
    return {};
}

// Trailing slashes are dropped first, so "a/b/" gives "b". Names made only of slashes, and "." or
// "..", give an empty string, which callers must expect.
std::string lastPathComponent(const std::string& name)
{
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (last == "." || last == "..")
        return "";
    return last;
}

std::string safeExtension(const std::string& name)
{
    std::string last = lastPathComponent(name);
    auto dot = last.rfind('.');
    // A dot at the start marks a hidden file, not an extension: ".jpg" gives nothing, while
    // "photo.JPG" gives "jpg" and "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0)
        return "";
    std::string extension;
    for (char c : last.substr(dot + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return "";
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // One character that is not alphanumeric, or more than 8 in all, discards the whole extension;
    // it is not shortened.
    if (extension.size() > 8)
        return "";
    return extension;
}

std::string toLower(std::string text)
{
    // Works byte by byte; the cast is needed because tolower is undefined for negative char
    // values. In the default C locale only A to Z change, so accented UTF-8 letters keep their
    // case.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace tov::photos
