#include "platform/photos/internal/StagingFolder.h"

#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/Identifiers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace tov::photos {

namespace {

constexpr const char* kFolderSuffix = ".staging";
constexpr const char* kJournalName = "journal";

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "8-4-4-4-12" upper-case hex: the names staged copies had before changes got a
// folder of their own.
bool isBareUUID(const std::string& name)
{
    if (name.size() != 36)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? name[i] != '-' : !std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

int lockExclusively(int fd, bool wait)
{
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Whether the folder open at fd is still linked (a sweeper may have removed it
// between its creation and the lock).
bool stillThere(int fd)
{
    struct stat info { };
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

} // namespace

ErrorOr<std::unique_ptr<StagingFolder>> StagingFolder::create(const std::string& parent)
{
    // A sweeper in another process may claim a folder in the moment between mkdir and
    // flock (it cannot tell it from an abandoned one) and remove it; the lock then
    // lands on a removed folder, which is noticed and another one made.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = parent + "/" + makeUUID() + kFolderSuffix;
        // tmp/ itself may have been removed while the library was open.
        if (::mkdir(path.c_str(), 0700) != 0 && (errno != ENOENT || ::mkdir(parent.c_str(), 0755) != 0 || ::mkdir(path.c_str(), 0700) != 0))
            return Error::fromErrno(errno, path);
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            continue;
        if (fd < 0) {
            int error = errno;
            ::rmdir(path.c_str());
            return Error::fromErrno(error, path);
        }
        if (int error = lockExclusively(fd, true)) {
            ::close(fd);
            ::rmdir(path.c_str());
            return Error::fromErrno(error, path);
        }
        if (stillThere(fd))
            return std::unique_ptr<StagingFolder>(new StagingFolder(path, fd));
        ::close(fd);
    }
    return Error::fromErrno(EAGAIN, parent);
}

std::vector<std::unique_ptr<StagingFolder>> StagingFolder::claimAbandoned(const std::string& parent)
{
    std::vector<std::unique_ptr<StagingFolder>> claimed;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        std::string name = entry.path().filename().string();
        std::string path = entry.path().string();
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISREG(info.st_mode) && isBareUUID(name)) {
            ::unlink(path.c_str());
            continue;
        }
        if (!S_ISDIR(info.st_mode) || !endsWith(name, kFolderSuffix))
            continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by a live change (or another sweeper): not ours to touch.
        if (lockExclusively(fd, false) != 0 || !stillThere(fd)) {
            ::close(fd);
            continue;
        }
        claimed.push_back(std::unique_ptr<StagingFolder>(new StagingFolder(path, fd)));
    }
    return claimed;
}

StagingFolder::~StagingFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    ::close(m_fd);
}

ErrorOr<void> StagingFolder::writeJournal(const std::vector<std::string>& storedNames)
{
    std::vector<uint8_t> text;
    for (const auto& name : storedNames) {
        text.insert(text.end(), name.begin(), name.end());
        text.push_back('\n');
    }
    // Not flushed: a killed process's journal is in the page cache all the same, and
    // after a power cut that lost it, a moved file that no row names is taken back in
    // as an item by the next open, never lost (the copy itself was flushed).
    return writeFileExclusive(pathFor(kJournalName), text, false);
}

std::vector<std::string> StagingFolder::journal() const
{
    std::vector<std::string> names;
    std::ifstream file(pathFor(kJournalName));
    std::string line;
    while (std::getline(file, line)) {
        if (isPlainName(line))
            names.push_back(line);
    }
    return names;
}

} // namespace tov::photos
