#include "platform/foundation/StagedFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

namespace {

constexpr std::string_view kPrefix = ".tovstage-";
// The random part keeps two writers of one name in one process apart.
constexpr size_t kRandomLength = 8;
// The longest file name Linux file systems take (NAME_MAX).
constexpr size_t kMaxNameLength = 255;

// The start of a process in clock ticks since boot (field 22 of /proc/PID/stat):
// with the pid it names one process, also after the pid has been reused. Empty when
// there is no such process or no /proc to ask.
std::optional<uint64_t> processStartTime(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line))
        return std::nullopt;
    // The command name may hold spaces and parentheses; the fields after it do not.
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    const char* p = line.c_str() + close + 1;
    // Field 3 (state) is the first after the name; field 22 is the twentieth.
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    char* end = nullptr;
    unsigned long long start = std::strtoull(p, &end, 10);
    if (end == p)
        return std::nullopt;
    return uint64_t(start);
}

// 0 when /proc cannot tell; the pid alone must do then.
uint64_t ownStartTime()
{
    static const uint64_t start = processStartTime(::getpid()).value_or(0);
    return start;
}

bool procIsMounted()
{
    static const bool mounted = processStartTime(::getpid()).has_value();
    return mounted;
}

bool writerAlive(long pid, uint64_t start)
{
    if (pid == ::getpid() && start == ownStartTime())
        return true;
    if (start != 0 && procIsMounted()) {
        auto running = processStartTime(pid);
        return running && *running == start;
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

struct StagingOwner {
    long pid { 0 };
    uint64_t start { 0 };
};

// Reads ".tovstage-<pid>-<start>-<random>-<name>"; nothing for any other name.
std::optional<StagingOwner> parseStagingName(std::string_view name)
{
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    name.remove_prefix(kPrefix.size());
    auto number = [&](size_t maxDigits) -> std::optional<uint64_t> {
        size_t digits = 0;
        uint64_t value = 0;
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
            value = value * 10 + uint64_t(name[digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > maxDigits || digits >= name.size() || name[digits] != '-')
            return std::nullopt;
        name.remove_prefix(digits + 1);
        return value;
    };
    auto pid = number(10);
    auto start = pid ? number(19) : std::nullopt;
    if (!start || *pid == 0 || name.size() < kRandomLength + 2 || name[kRandomLength] != '-')
        return std::nullopt;
    for (size_t i = 0; i < kRandomLength; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return std::nullopt;
    }
    return StagingOwner { long(*pid), *start };
}

std::string randomPart()
{
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937 engine { std::random_device {}() };
    std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string part;
    for (size_t i = 0; i < kRandomLength; ++i)
        part += kAlphabet[pick(engine)];
    return part;
}

// The final name, cut to fit NAME_MAX after the prefix, never inside a UTF-8 sequence.
std::string fittedName(const std::string& prefix, std::string name)
{
    size_t room = kMaxNameLength - prefix.size();
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return prefix + name;
}

// Every staging file of this process that is neither committed nor discarded.
struct Registry {
    std::mutex mutex;
    // Guarded by mutex. Closed once the process removes its staging files to exit:
    // no new one may appear after that.
    std::set<std::filesystem::path> paths;
    bool closed { false };
};

Registry& registry()
{
    // Never destroyed: a signal may come while static destructors run.
    static auto* instance = new Registry();
    return *instance;
}

void unregisterStaging(const std::filesystem::path& path)
{
    std::lock_guard lock(registry().mutex);
    registry().paths.erase(path);
}

} // namespace

StagedFile::StagedFile(std::filesystem::path finalPath, std::filesystem::path stagingPath, int fd)
    : m_finalPath(std::move(finalPath))
    , m_stagingPath(std::move(stagingPath))
    , m_fd(fd)
{
}

StagedFile::~StagedFile() { discard(); }

ErrorOr<std::unique_ptr<StagedFile>> StagedFile::create(const std::filesystem::path& finalPath)
{
    int fd = -1;
    auto staging = TRY(createStaging(finalPath, [&](const std::filesystem::path& path) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0 ? 0 : errno;
    }));
    return std::unique_ptr<StagedFile>(new StagedFile(finalPath, staging, fd));
}

ErrorOr<std::filesystem::path> StagedFile::createStaging(const std::filesystem::path& finalPath, const std::function<int(const std::filesystem::path&)>& make)
{
    std::string name = finalPath.filename().string();
    if (name.empty() || name == "." || name == "..")
        return Error::fromErrno(EINVAL, finalPath.string());
    struct stat info;
    if (::lstat(finalPath.c_str(), &info) == 0)
        return Error::fromErrno(EEXIST, finalPath.string());
    if (errno != ENOENT)
        return Error::fromErrno(errno, finalPath.string());
    auto folder = finalPath.parent_path();
    std::string owner = std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(ownStartTime()) + "-";
    // Created and registered under the registry's lock, so that a process removing
    // its staging files on its way out misses none.
    std::lock_guard lock(registry().mutex);
    if (registry().closed)
        return Error::fromErrno(ECANCELED, finalPath.string());
    // A clash of the random part is unlikely; a few tries make it harmless.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto staging = folder / fittedName(owner + randomPart() + "-", name);
        int err = make(staging);
        if (err == 0) {
            registry().paths.insert(staging);
            return staging;
        }
        if (err != EEXIST)
            return Error::fromErrno(err, staging.string());
    }
    return Error::fromErrno(EEXIST, finalPath.string());
}

void StagedFile::forgetStaging(const std::filesystem::path& stagingPath) { unregisterStaging(stagingPath); }

std::filesystem::path StagedFile::stagingPathFor(const std::filesystem::path& finalPath)
{
    std::string owner = std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(ownStartTime()) + "-" + randomPart() + "-";
    return finalPath.parent_path() / fittedName(owner, finalPath.filename().string());
}

void StagedFile::stopHereWhenAsked()
{
    // Read at each commit, so a test's forked child may set it after its parent ran.
    const char* text = std::getenv("TOVANIQUE_SIGNAL_AT_COMMIT");
    if (!text)
        return;
    static std::atomic<long> commits { 0 };
    char* end = nullptr;
    long stopAt = std::strtol(text, &end, 10);
    if (stopAt <= 0 || ++commits != stopAt)
        return;
    if (std::string_view(end) == ":TERM") {
        // As from outside: the process's own handling of SIGTERM ends it, while this
        // writer waits before its commit.
        ::kill(::getpid(), SIGTERM);
        for (;;)
            ::pause();
    }
    ::raise(SIGKILL);
}

ErrorOr<void> StagedFile::writeNewFile(const std::filesystem::path& finalPath, std::string_view data)
{
    auto file = TRY(create(finalPath));
    TRY(file->write(data));
    return file->commit();
}

ErrorOr<void> StagedFile::write(std::string_view data)
{
    if (m_fd < 0)
        return Error::fromErrno(EBADF, m_stagingPath.string());
    while (!data.empty()) {
        ssize_t written = ::write(m_fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Error::fromErrno(errno, m_stagingPath.string());
        }
        data.remove_prefix(size_t(written));
    }
    return {};
}

ErrorOr<void> StagedFile::commit()
{
    if (m_committed || m_discarded || m_fd < 0)
        return Error::fromErrno(EBADF, m_stagingPath.string());
    auto fail = [&](int err, const std::filesystem::path& path) -> ErrorOr<void> {
        discard();
        return Error::fromErrno(err, path.string());
    };
    stopHereWhenAsked();
    // Data first, name second: the final name must never point at unwritten blocks.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno, m_stagingPath);
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno, m_stagingPath);
    if (int err = moveNoReplace(m_stagingPath, m_finalPath); err != 0)
        return fail(err, m_finalPath);
    m_committed = true;
    unregisterStaging(m_stagingPath);
    auto folder = m_finalPath.parent_path();
    syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return {};
}

int StagedFile::moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
        return err;
    // A file system without the flag: a hard link (of a file) fails on an existing
    // name just as well. Killed between the two calls, both names hold the complete file and the
    // sweep removes the staging one.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    err = errno;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EISDIR)
        return err;
    // Neither (some FUSE and network file systems): checking first leaves a short
    // window in which a file made by someone else could be replaced.
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void StagedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Removed once only: after that another writer may have made the same name.
    if (!m_committed && !m_discarded) {
        ::unlink(m_stagingPath.c_str());
        unregisterStaging(m_stagingPath);
    }
    m_discarded = true;
}

size_t StagedFile::removeStagingFilesOfThisProcess()
{
    std::lock_guard lock(registry().mutex);
    registry().closed = true;
    size_t removed = 0;
    for (const auto& path : registry().paths) {
        if (::unlink(path.c_str()) == 0) {
            ++removed;
            continue;
        }
        // A staged folder: its writer may still be adding to it, so a few passes.
        std::error_code error;
        for (int pass = 0; pass < 3 && std::filesystem::exists(std::filesystem::symlink_status(path, error)); ++pass)
            std::filesystem::remove_all(path, error);
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            ++removed;
    }
    return removed;
}

void StagedFile::syncFolder(const std::filesystem::path& folder)
{
    // A failure here loses nothing already written.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool StagedFile::isStagingName(std::string_view fileName) { return parseStagingName(fileName).has_value(); }

size_t StagedFile::sweepStale(const std::filesystem::path& folder, bool recursive)
{
    size_t removed = 0;
    // True when the entry was removed (so a walk must not enter it).
    auto consider = [&](const std::filesystem::directory_entry& entry) {
        std::string name = entry.path().filename().string();
        auto owner = parseStagingName(name);
        if (!owner)
            return false;
        std::error_code error;
        auto status = entry.symlink_status(error);
        if (error)
            return false;
        // Only files and marked folders are ours: anything else of that name was made
        // by someone else.
        bool isFile = std::filesystem::is_regular_file(status);
        bool isMarkedFolder = std::filesystem::is_directory(status)
            && std::filesystem::is_regular_file(std::filesystem::symlink_status(entry.path() / kFolderMarker, error));
        if ((!isFile && !isMarkedFolder) || writerAlive(owner->pid, owner->start))
            return false;
        if (isFile ? ::unlink(entry.path().c_str()) != 0 : std::filesystem::remove_all(entry.path(), error) == 0 || error)
            return false;
        ++removed;
        return true;
    };
    std::error_code error;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    if (recursive) {
        std::filesystem::recursive_directory_iterator it(folder, options, error), end;
        for (; !error && it != end; it.increment(error)) {
            if (consider(*it))
                it.disable_recursion_pending();
        }
    } else {
        std::filesystem::directory_iterator it(folder, options, error), end;
        for (; !error && it != end; it.increment(error))
            consider(*it);
    }
    return removed;
}

} // namespace tov
