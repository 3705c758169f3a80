// The walk that keeps every entry inside the destination, and the records that undo it,
// stay together here so they can be reviewed as one. Which names lead out is
// ZKOSArchiveEntryPaths; where the run writes and how the finished tree takes its place,
// ZKOSArchiveExtractionStaging with ZKOSArchiveFolderMerge; what the bounds still allow,
// ZKOSArchiveExtractionBudget.

#include "library/archives/ZKOSArchiveExtractionWriter.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveScopedFd.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// O_NOFOLLOW with O_DIRECTORY makes the open fail when the last part of the name is a link, even
// one to a folder; walkToParent() turns that failure into Walk::Unsafe.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Copy buffer for hard links written as copies.
constexpr size_t kCopyBlock = 65536;

constexpr const char* kNameTooLong = "its name is longer than the file system allows";

using ScopedFd = ZKOSArchiveScopedFd;
constexpr auto joined = &ZKOSArchiveEntryPaths::joined;
constexpr auto split = &ZKOSArchiveEntryPaths::split;

// Removes the entry and, for a folder, everything below it, never following a link.
void removeTree(int parentFd, const std::string& name)
{
    struct stat status;
    if (fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        unlinkat(parentFd, name.c_str(), 0);
        return;
    }
    int fd = openat(parentFd, name.c_str(), kDirectoryFlags);
    if (fd >= 0) {
        if (DIR* dir = fdopendir(fd)) {
            // The names are gathered before the first removal, so readdir() does not run over a
            // folder that is being emptied.
            std::vector<std::string> children;
            while (dirent* entry = readdir(dir)) {
                std::string child = entry->d_name;
                if (child != "." && child != "..")
                    children.push_back(child);
            }
            for (auto& child : children)
                removeTree(dirfd(dir), child);
            // closedir() closes fd as well; only a failed fdopendir() leaves it to be closed by
            // hand.
            closedir(dir);
        } else {
            ::close(fd);
        }
    }
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

// What the file system at fd has free; nothing when it cannot say.
std::optional<uint64_t> freeBytes(int fd)
{
    struct statvfs space;
    if (fstatvfs(fd, &space) != 0)
        return std::nullopt;
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize; the cast
    // makes the product a 64-bit one.
    return static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
}

// The prefix of 20 characters, 16 hex digits and the terminator make 37, within the 40 of text.
// Each thread has its own generator, so no lock is needed. The name may already be taken, which
// moveAside() finds out.
std::string backupName()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    char text[40];
    std::snprintf(text, sizeof text, ".tovanique-replaced-%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

}

// The descriptor has one owner: the source is left with -1, so its destructor closes nothing.
ZKOSArchiveExtractionWriter::File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_components(std::move(other.m_components))
    , m_relativePath(std::move(other.m_relativePath))
    , m_name(std::move(other.m_name))
    , m_mode(other.m_mode)
    , m_modificationTime(other.m_modificationTime)
{
}

ZKOSArchiveExtractionWriter::File& ZKOSArchiveExtractionWriter::File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_components = std::move(other.m_components);
        m_relativePath = std::move(other.m_relativePath);
        m_name = std::move(other.m_name);
        m_mode = other.m_mode;
        m_modificationTime = other.m_modificationTime;
    }
    return *this;
}

ZKOSArchiveExtractionWriter::File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

tov::ErrorOr<std::unique_ptr<ZKOSArchiveExtractionWriter>> ZKOSArchiveExtractionWriter::open(const std::string& destination, Options options)
{
    auto staging = TRY(ZKOSArchiveExtractionStaging::open(destination, options.errorDomain));
    return std::unique_ptr<ZKOSArchiveExtractionWriter>(new ZKOSArchiveExtractionWriter(std::move(staging), std::move(options)));
}

// Members are initialised in the order the class declares them, not the order written here.
// m_destination must come before m_staging, which empties the staging argument, and m_rootFd and
// m_budget after what they read.
ZKOSArchiveExtractionWriter::ZKOSArchiveExtractionWriter(std::unique_ptr<ZKOSArchiveExtractionStaging> staging, Options options)
    : m_destination(staging->stagingPath())
    , m_options(std::move(options))
    , m_staging(std::move(staging))
    , m_rootFd(m_staging->rootFd())
    , m_budget(m_options.limits, m_options.archiveBytes, freeBytes(m_rootFd))
{
    // A result of -1 (no limit, or an error) leaves m_nameMax at its initial value.
    long nameMax = fpathconf(m_rootFd, _PC_NAME_MAX);
    if (nameMax > 0)
        m_nameMax = static_cast<size_t>(nameMax);
}

// A writer dropped without commit() undoes its work. The kept folder is closed after that, because
// undo() opens parents through openParent(), which may keep one again.
ZKOSArchiveExtractionWriter::~ZKOSArchiveExtractionWriter()
{
    if (!m_finished)
        rollback();
    forgetLastParent();
}

void ZKOSArchiveExtractionWriter::log(const std::string& text) const
{
    tov::logLine(m_options.logPrefix.empty() ? text : m_options.logPrefix + " " + text);
}

// A full disk keeps its errno as the error itself. Other failures become the general write error
// in the caller's domain, with the errno error as the underlying cause.
tov::Error ZKOSArchiveExtractionWriter::writeError(int err, const std::string& path) const
{
    if (err == ENOSPC)
        return tov::Error::fromErrno(err, path);
    log(kZKOSArchiveWriteFailedText);
    tov::Error error = ZKOSArchiveErrors::make(m_options.errorDomain, kZKOSArchiveErrorWriteFailed, kZKOSArchiveWriteFailedText);
    error.underlying = std::make_shared<tov::Error>(tov::Error::fromErrno(err, path));
    return error;
}

tov::Error ZKOSArchiveExtractionWriter::limitsError(std::string reason) const
{
    log("Extraction stopped: " + reason);
    return ZKOSArchiveErrors::limitsExceeded(m_options.errorDomain, reason);
}

tov::ErrorOr<void> ZKOSArchiveExtractionWriter::checkCancelled() const
{
    // The flag is optional. Relaxed order is enough, as no other data is read on the strength of
    // it.
    if (m_options.cancelled && m_options.cancelled->load(std::memory_order_relaxed))
        return ZKOSArchiveErrors::cancelled(m_options.errorDomain);
    return {};
}

// Cancellation is asked about first, so a cancelled run answers as cancelled even at the entry
// limit. A passed bound comes back as an error, unlike a skipped entry.
tov::ErrorOr<void> ZKOSArchiveExtractionWriter::countEntry()
{
    TRY(checkCancelled());
    if (auto bound = m_budget.countEntry())
        return limitsError(*bound);
    return {};
}

// Counts from 1 for the reader: index 0 gives "entry 1".
std::string ZKOSArchiveExtractionWriter::unnamedEntry(uint64_t index)
{
    return "entry " + std::to_string(index + 1);
}

// A skip is not an error: it is noted and logged, and the caller goes on with the next entry. The
// merge in commit() reports its skips through here too.
void ZKOSArchiveExtractionWriter::skipEntry(std::string_view name, std::string_view reason)
{
    m_skipped.push_back({ std::string(name), std::string(reason) });
    log("Skipped " + tov::DisplayText::quoted(name) + ": " + std::string(reason));
}

// Keyed by the joined path, so a later entry at the same path replaces the earlier note. madeAt()
// uses it to tell the run's own work from what stood there before, which decides between renaming,
// skipping and moving aside.
void ZKOSArchiveExtractionWriter::noteMade(const std::vector<std::string>& components, Kind kind)
{
    m_made[joined(components)] = { kind, m_paths.depth() };
}

const ZKOSArchiveExtractionWriter::Made* ZKOSArchiveExtractionWriter::madeAt(const std::vector<std::string>& components) const
{
    auto it = m_made.find(joined(components));
    return it == m_made.end() ? nullptr : &it->second;
}

// Tries numbers from 1 upwards. Links are not followed, so a dangling one counts as taken. The
// name is not reserved, only free at the moment of the check.
std::string ZKOSArchiveExtractionWriter::freeName(int parentFd, const std::string& leaf) const
{
    struct stat status;
    for (int n = 1;; ++n) {
        std::string candidate = ZKFileManagerPaths::numberedFileName(leaf, n);
        if (fstatat(parentFd, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return candidate;
    }
}

// True means the caller may go on. Existing is logged but not added to m_skipped, because keeping
// what was there is the expected result without overwrite.
bool ZKOSArchiveExtractionWriter::reportWalk(std::string_view name, Walk walk, const std::vector<std::string>& components)
{
    switch (walk) {
    case Walk::Ready:
    case Walk::FolderPresent:
        return true;
    case Walk::Unsafe:
        skipEntry(name, "its path runs through a link");
        break;
    case Walk::FileInTheWay:
        skipEntry(name, "a file of the same name is in the archive");
        break;
    case Walk::FolderInTheWay:
        skipEntry(name, "a folder of the same name is in the archive");
        break;
    case Walk::NameTooLong:
        skipEntry(name, kNameTooLong);
        break;
    case Walk::Existing:
        log("Kept the existing " + tov::DisplayText::quoted(joined(components)));
        break;
    }
    return false;
}

// Renames the entry within its own folder, so nothing is copied and the name is free for the
// caller. The record holds the backup name, by which undo() brings the entry back and commit()
// removes it.
tov::ErrorOr<void> ZKOSArchiveExtractionWriter::moveAside(int parentFd, const std::vector<std::string>& components)
{
    forgetLastParent();
    const std::string& leaf = components.back();
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string backup = backupName();
        if (renameat2(parentFd, leaf.c_str(), parentFd, backup.c_str(), RENAME_NOREPLACE) == 0) {
            m_records.push_back({ true, components, backup });
            return {};
        }
        // EEXIST means the random backup name is taken, so another is tried, up to eight in all;
        // any other errno ends the attempt at once.
        if (errno != EEXIST)
            return writeError(errno, m_destination + "/" + joined(components));
    }
    return writeError(EEXIST, m_destination + "/" + joined(components));
}

// The caller owns the returned descriptor, which is -1 unless the walk is Ready. With create, a
// folder in components may come back renamed, so the caller must go on with the changed list.
tov::ErrorOr<ZKOSArchiveExtractionWriter::Opened> ZKOSArchiveExtractionWriter::openParent(std::vector<std::string>& components, bool create)
{
    // Entries come folder by folder: the folder the last walk ended in is kept open, and
    // the next entry in it starts there instead of walking from the destination again.
    if (m_lastParentFd >= 0 && components.size() == m_lastParent.size() + 1 && std::equal(m_lastParent.begin(), m_lastParent.end(), components.begin())) {
        // With a/b kept, a/b/c.txt has 3 parts, which is 2 + 1, and the same beginning, so it
        // starts here; a/b/c/d.txt has 4 and takes the full walk. The caller gets a duplicate
        // because it closes its own.
        int fd = fcntl(m_lastParentFd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0)
            return Opened { Walk::Ready, fd };
    }
    auto opened = TRY(walkToParent(components, create));
    if (opened.walk == Walk::Ready) {
        forgetLastParent();
        // If the duplicate fails, m_lastParentFd is -1 and the next entry simply walks from the
        // root.
        m_lastParentFd = fcntl(opened.fd, F_DUPFD_CLOEXEC, 0);
        m_lastParent.assign(components.begin(), components.end() - 1);
    }
    return opened;
}

void ZKOSArchiveExtractionWriter::forgetLastParent()
{
    if (m_lastParentFd >= 0)
        ::close(m_lastParentFd);
    m_lastParentFd = -1;
    m_lastParent.clear();
}

// Opens one folder at a time relative to the one before, so each check applies to the folder
// really held open. The last part is not touched: a/b/c.txt ends in a/b, and a single name in the
// root itself. Without create nothing on disk changes, and a missing folder, or a file in its
// place, answers Existing.
tov::ErrorOr<ZKOSArchiveExtractionWriter::Opened> ZKOSArchiveExtractionWriter::walkToParent(std::vector<std::string>& components, bool create)
{
    // A duplicate, because ScopedFd closes what it holds while m_rootFd belongs to m_staging.
    ScopedFd current(fcntl(m_rootFd, F_DUPFD_CLOEXEC, 0));
    if (current.get() < 0)
        return writeError(errno, m_destination);
    std::vector<std::string> walked;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        walked.push_back(components[i]);
        struct stat status;
        bool present = fstatat(current.get(), components[i].c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        // A link on the way ends the walk, even with overwrite and even when this run made it.
        if (present && S_ISLNK(status.st_mode))
            return Opened { Walk::Unsafe, -1 };
        if (present && !S_ISDIR(status.st_mode)) {
            if (!create)
                return Opened { Walk::Existing, -1 };
            if (madeAt(walked)) {
                // The run wrote a file of this name. The archive's own entries keep
                // it; a nested archive's folder moves to a free name instead.
                if (m_paths.depth() == 0)
                    return Opened { Walk::FileInTheWay, -1 };
                std::string free = freeName(current.get(), components[i]);
                m_paths.noteRenamed(walked, free);
                // The new name goes into both lists: components for the caller, walked for the
                // record and the m_made key below.
                components[i] = free;
                walked.back() = free;
            } else {
                if (!m_options.overwrite)
                    return Opened { Walk::Existing, -1 };
                TRY(moveAside(current.get(), walked));
            }
            // The name is free by now, through renaming or moving aside, so the folder is made
            // below.
            present = false;
        }
        if (!present) {
            if (!create)
                return Opened { Walk::Existing, -1 };
            if (mkdirat(current.get(), components[i].c_str(), 0777) != 0) {
                if (errno == ENAMETOOLONG)
                    return Opened { Walk::NameTooLong, -1 };
                return writeError(errno, m_destination + "/" + joined(walked));
            }
            // Recorded only after mkdirat() succeeded, so undoing the run does not remove a folder
            // that stood there before.
            m_records.push_back({ false, walked, {} });
            noteMade(walked, Kind::Folder);
        }
        int next = openat(current.get(), components[i].c_str(), kDirectoryFlags);
        if (next < 0) {
            // Replaced by a link between the check and the open: never followed.
            if (errno == ELOOP || errno == ENOTDIR)
                return Opened { Walk::Unsafe, -1 };
            return writeError(errno, m_destination + "/" + joined(walked));
        }
        current.reset(next);
    }
    return Opened { Walk::Ready, current.release() };
}

// openParent() takes a list it may change, but without create it renames nothing, so the copy can
// be dropped.
tov::ErrorOr<ZKOSArchiveExtractionWriter::Opened> ZKOSArchiveExtractionWriter::openExistingParent(const std::vector<std::string>& components)
{
    std::vector<std::string> copy = components;
    return openParent(copy, false);
}

// Settles what becomes of the last name before anything is created there. Ready lets the caller
// create the entry, under a changed components.back() or after the old one was moved aside if need
// be; the other answers leave the disk as it was.
tov::ErrorOr<ZKOSArchiveExtractionWriter::Walk> ZKOSArchiveExtractionWriter::prepareLeaf(int parentFd, std::vector<std::string>& components, Kind kind)
{
    struct stat status;
    // Failures other than a missing entry also pass as Ready; the call that creates the entry
    // meets the same problem and reports it.
    if (fstatat(parentFd, components.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Walk::Ready;
    const bool isFolder = S_ISDIR(status.st_mode);
    if (kind == Kind::Folder && isFolder)
        return Walk::FolderPresent;
    if (madeAt(components)) {
        // This reads as (!depth) == 0, which holds from depth 1 on, that is, inside a nested
        // archive.
        if (!m_paths.depth() == 0) {
            // Never over what this run wrote: the nested archive's entry takes a free
            // name, and its later entries follow a renamed folder.
            std::string free = freeName(parentFd, components.back());
            if (kind == Kind::Folder)
                m_paths.noteRenamed(components, free);
            components.back() = free;
            return Walk::Ready;
        }
        // At depth 0 a file and a folder of one name cannot both stand, so the one that came first
        // keeps it.
        if (kind == Kind::Folder)
            return Walk::FileInTheWay;
        if (isFolder)
            return Walk::FolderInTheWay;
        // A later entry of the same name replaces the earlier one, as archivers do.
        TRY(moveAside(parentFd, components));
        return Walk::Ready;
    }
    // A folder is kept even with overwrite: a single file or link does not displace a whole tree.
    if (isFolder || !m_options.overwrite)
        return Walk::Existing;
    // A file or a link stands there: it goes aside (removed when the run succeeds), so
    // nothing is ever written through it.
    TRY(moveAside(parentFd, components));
    return Walk::Ready;
}

// The common start of every entry that is created: it resolves the name, measures it and opens its
// parent, making missing folders. An empty result without an error means there is nothing to
// create, and the caller moves on. Otherwise the caller takes over parentFd.
tov::ErrorOr<std::optional<ZKOSArchiveExtractionWriter::Placement>> ZKOSArchiveExtractionWriter::place(std::string_view name, bool allowBase)
{
    auto components = m_paths.resolve(name);
    if (!components || (components->empty() && !allowBase)) {
        skipEntry(name, "the name leads out of the destination");
        return std::optional<Placement> {};
    }
    // Reached only with allowBase: a folder entry that names the base itself needs nothing made
    // and is not reported.
    if (components->empty())
        return std::optional<Placement> {};
    for (auto& component : *components) {
        // All parts are measured before openParent() makes folders, so a name refused here leaves
        // no empty parents behind.
        if (component.size() > m_nameMax) {
            skipEntry(name, kNameTooLong);
            return std::optional<Placement> {};
        }
    }
    auto opened = TRY(openParent(*components, true));
    if (!reportWalk(name, opened.walk, *components))
        return std::optional<Placement> {};
    return std::optional<Placement> { Placement { std::move(*components), opened.fd } };
}

tov::ErrorOr<std::optional<ZKOSArchiveExtractionWriter::File>> ZKOSArchiveExtractionWriter::beginFile(std::string_view name, uint32_t mode, std::optional<time_t> modificationTime)
{
    auto placement = TRY(place(name, false));
    if (!placement)
        return std::optional<File> {};
    ScopedFd parent(placement->parentFd);
    std::vector<std::string>& components = placement->components;
    Walk leaf = TRY(prepareLeaf(parent.get(), components, Kind::File));
    if (!reportWalk(name, leaf, components))
        return std::optional<File> {};
    // O_EXCL fails on whatever has appeared at the name since prepareLeaf(), a link included. Mode
    // 0600 keeps the content to its owner until finishFile() sets the final mode.
    int fd = openat(parent.get(), components.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENAMETOOLONG) {
        skipEntry(name, kNameTooLong);
        return std::optional<File> {};
    }
    if (fd < 0)
        return writeError(errno, m_destination + "/" + joined(components));
    // After moveAside() the last record already has these components. Undoing it both removes the
    // new file and brings the old one back, so a second record is not needed.
    if (m_records.empty() || m_records.back().components != components)
        m_records.push_back({ false, components, {} });
    noteMade(components, Kind::File);
    File file;
    file.m_fd = fd;
    file.m_components = components;
    file.m_relativePath = joined(components);
    file.m_name = std::string(name);
    // Drops the set-user-ID, set-group-ID and sticky bits and keeps the file readable and writable
    // for its owner: 04755 becomes 0755, 0444 becomes 0644, and 0 becomes 0600.
    file.m_mode = (mode & 0777) | 0600;
    file.m_modificationTime = modificationTime;
    return std::optional<File> { std::move(file) };
}

tov::ErrorOr<void> ZKOSArchiveExtractionWriter::write(File& file, const void* bytes, size_t count)
{
    TRY(checkCancelled());
    // The whole block is spent once, before its first byte goes out, so a block that would pass a
    // bound is not written even in part, and short writes below are not counted twice.
    if (auto bound = m_budget.spend(count))
        return limitsError(*bound);
    auto* data = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = ::write(file.m_fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is treated as EIO, since repeating it might loop for ever.
        if (written <= 0)
            return writeError(written < 0 ? errno : EIO, m_destination + "/" + file.m_relativePath);
        data += written;
        count -= static_cast<size_t>(written);
    }
    return {};
}

tov::ErrorOr<void> ZKOSArchiveExtractionWriter::finishFile(File& file)
{
    // Mode and date are set through the open descriptor, so no path is looked up again, and after
    // the last write, which would change the date. Failures here are only logged; the content is
    // still whole.
    if (fchmod(file.m_fd, file.m_mode) != 0)
        log("Failed to set attributes - whilst setting permissions");
    if (file.m_modificationTime && *file.m_modificationTime != 0) {
        timespec times[2] = { { 0, UTIME_OMIT }, { *file.m_modificationTime, 0 } };
        if (futimens(file.m_fd, times) != 0)
            log("Failed to set attributes - whilst setting modification date");
    }
    // The descriptor is given up before close(), so ~File() cannot close it again. A delayed write
    // error can surface at close, which is why a failure here fails the file.
    int fd = std::exchange(file.m_fd, -1);
    if (::close(fd) != 0)
        return writeError(errno, m_destination + "/" + file.m_relativePath);
    // Only finished files are entered, so a hard link does not copy one still being written.
    m_writtenFiles[file.m_relativePath] = file.m_components;
    return {};
}

tov::ErrorOr<bool> ZKOSArchiveExtractionWriter::makeFolder(std::string_view name, std::optional<time_t> modificationTime)
{
    auto placement = TRY(place(name, true));
    if (!placement)
        return false;
    ScopedFd parent(placement->parentFd);
    std::vector<std::string>& components = placement->components;
    struct stat status;
    // For a link that was there before, prepareLeaf() would answer Existing and the entry would be
    // dropped without a word, so it is reported here first.
    if (fstatat(parent.get(), components.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode) && !m_options.overwrite) {
        skipEntry(name, "a link stands at its path");
        return false;
    }
    Walk leaf = TRY(prepareLeaf(parent.get(), components, Kind::Folder));
    if (leaf == Walk::Existing || !reportWalk(name, leaf, components))
        return false;
    if (leaf == Walk::Ready) {
        if (mkdirat(parent.get(), components.back().c_str(), 0777) != 0) {
            if (errno != ENAMETOOLONG)
                return writeError(errno, m_destination + "/" + joined(components));
            skipEntry(name, kNameTooLong);
            return false;
        }
        m_records.push_back({ false, components, {} });
        noteMade(components, Kind::Folder);
    }
    // Held back for commit(), also for a folder that was already there. A date of 0 counts as
    // none.
    if (modificationTime && *modificationTime != 0)
        m_folderDates.emplace_back(components, *modificationTime);
    return true;
}

tov::ErrorOr<bool> ZKOSArchiveExtractionWriter::makeSymbolicLink(std::string_view name, std::string_view target)
{
    // Checked before place(), which makes parent folders, so a refused link leaves none behind.
    if (ZKOSArchiveEntryPaths::isUnsafeLinkTarget(target)) {
        skipEntry(name, "its link target " + tov::DisplayText::quoted(target) + " does not lead down");
        return false;
    }
    auto placement = TRY(place(name, false));
    if (!placement)
        return false;
    ScopedFd parent(placement->parentFd);
    std::vector<std::string>& components = placement->components;
    Walk leaf = TRY(prepareLeaf(parent.get(), components, Kind::Link));
    if (!reportWalk(name, leaf, components))
        return false;
    // symlinkat() needs a terminated string, which a string_view does not promise.
    std::string targetText(target);
    if (symlinkat(targetText.c_str(), parent.get(), components.back().c_str()) != 0) {
        int err = errno;
        if (err == ENAMETOOLONG) {
            skipEntry(name, kNameTooLong);
            return false;
        }
        log("Failed to create symbolic link at " + tov::DisplayText::quoted(joined(components)) + " to " + tov::DisplayText::quoted(target));
        return tov::Error::fromErrno(err, m_destination + "/" + joined(components));
    }
    m_records.push_back({ false, components, {} });
    noteMade(components, Kind::Link);
    return true;
}

// Writes a second file with the same content instead of a real link. The copy passes through
// beginFile(), write() and finishFile() like other files, so its bytes count: a 1 GiB file with 16
// links to it comes to 17 GiB, over the default limit of 16 GiB.
tov::ErrorOr<bool> ZKOSArchiveExtractionWriter::makeHardLinkCopy(std::string_view name, std::string_view targetName)
{
    auto target = m_paths.resolve(targetName);
    auto it = target && !target->empty() ? m_writtenFiles.find(joined(*target)) : m_writtenFiles.end();
    if (it == m_writtenFiles.end()) {
        skipEntry(name, "its hard link " + tov::DisplayText::quoted(targetName) + " is not an earlier entry");
        return false;
    }
    std::vector<std::string> from = it->second;
    // The copy gets the mode of the file it duplicates, as a second link would.
    auto opened = TRY(openExistingParent(from));
    ScopedFd parent(opened.fd);
    struct stat status;
    // m_writtenFiles keeps a path even after a later entry put a link there, so the type is looked
    // up again on disk, without following links.
    if (opened.walk != Walk::Ready || fstatat(parent.get(), from.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
        skipEntry(name, "its hard link target is gone");
        return false;
    }
    auto file = TRY(beginFile(name, status.st_mode, status.st_mtime));
    if (!file)
        return false;
    TRY(copyWrittenFile(from, *file));
    TRY(finishFile(*file));
    return true;
}

tov::ErrorOr<void> ZKOSArchiveExtractionWriter::copyWrittenFile(const std::vector<std::string>& from, File& to)
{
    int fd = TRY(openWrittenFileForReading(joined(from)));
    ScopedFd source(fd);
    std::vector<char> buffer(kCopyBlock);
    while (true) {
        ssize_t count = ::read(source.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return writeError(errno, m_destination + "/" + joined(from));
        if (count == 0)
            return {};
        // write() asks about cancellation for each block, so a long copy can stop after at most
        // 65536 more bytes.
        TRY(write(to, buffer.data(), static_cast<size_t>(count)));
    }
}

void ZKOSArchiveExtractionWriter::pushBaseFolder(const std::string& relativeFolder)
{
    m_paths.pushBase(relativeFolder);
}

void ZKOSArchiveExtractionWriter::popBaseFolder()
{
    m_paths.popBase();
}

// The path counts from the root, not from the current base folder, and empty parts are dropped.
// Links are refused on the way by the walk and at the last part by O_NOFOLLOW. The caller owns the
// returned descriptor.
tov::ErrorOr<int> ZKOSArchiveExtractionWriter::openWrittenFileForReading(const std::string& relativePath)
{
    std::vector<std::string> components;
    for (auto& part : split(relativePath)) {
        if (!part.empty())
            components.push_back(part);
    }
    if (components.empty())
        return tov::Error::fromErrno(ENOENT, m_destination);
    auto opened = TRY(openExistingParent(components));
    ScopedFd parent(opened.fd);
    if (opened.walk != Walk::Ready)
        return tov::Error::fromErrno(ENOENT, m_destination + "/" + relativePath);
    int fd = openat(parent.get(), components.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return tov::Error::fromErrno(errno, m_destination + "/" + relativePath);
    return fd;
}

// With both map entries gone, the name no longer counts as the run's own. Its record stays;
// undoing it later copes with the file being absent.
void ZKOSArchiveExtractionWriter::removeWrittenFile(const std::string& relativePath)
{
    auto components = split(relativePath);
    auto opened = openExistingParent(components);
    if (opened.isError() || opened->walk != Walk::Ready)
        return;
    ScopedFd parent(opened->fd);
    unlinkat(parent.get(), components.back().c_str(), 0);
    m_writtenFiles.erase(relativePath);
    m_made.erase(relativePath);
}

// Works as far as it can and reports nothing. If the new entry could not be removed,
// RENAME_NOREPLACE leaves the backup under its own name.
void ZKOSArchiveExtractionWriter::undo(const Record& record)
{
    auto opened = openExistingParent(record.components);
    if (opened.isError() || opened->walk != Walk::Ready)
        return;
    ScopedFd parent(opened->fd);
    const std::string& leaf = record.components.back();
    removeTree(parent.get(), leaf);
    if (record.replaced)
        renameat2(parent.get(), record.backupName.c_str(), parent.get(), leaf.c_str(), RENAME_NOREPLACE);
}

// mark is an earlier size of m_records, 0 meaning the whole run. Newest first is essential: when a
// name was written twice, the second record removes the second file and brings the first back, and
// the first record then removes that. The other way round, the first file would be left standing.
void ZKOSArchiveExtractionWriter::rollbackTo(size_t mark)
{
    forgetLastParent();
    while (m_records.size() > mark) {
        undo(m_records.back());
        m_records.pop_back();
    }
    // The disk is asked, not the records, since undoing one record can remove a whole tree or
    // bring an earlier file back.
    auto gone = [&](auto& entry) {
        std::string probe = m_destination + "/" + entry.first;
        std::error_code error;
        return !fs::exists(fs::symlink_status(probe, error));
    };
    std::erase_if(m_writtenFiles, gone);
    std::erase_if(m_made, gone);
}

void ZKOSArchiveExtractionWriter::rollback()
{
    if (m_finished)
        return;
    // Set first, so a second call and the destructor do nothing more.
    m_finished = true;
    rollbackTo(0);
    m_staging->discard();
}

tov::ErrorOr<void> ZKOSArchiveExtractionWriter::commit()
{
    // Writing files changed their folders' dates, so the archive's dates go on last.
    for (auto& [components, date] : m_folderDates) {
        std::vector<std::string> asParent = components;
        // openExistingParent() opens everything but the last part, so the added part, which is not
        // looked up, yields the folder itself: a/b becomes a/b/x and opens a/b.
        asParent.push_back("x");
        auto opened = openExistingParent(asParent);
        if (opened.isError() || opened->walk != Walk::Ready) {
            log("Set attributes failed for directory: " + tov::DisplayText::quoted(joined(components)) + ".");
            continue;
        }
        ScopedFd folder(opened->fd);
        timespec times[2] = { { 0, UTIME_OMIT }, { date, 0 } };
        if (futimens(folder.get(), times) != 0)
            log("Error setting directory file modification date attribute: " + tov::DisplayText::quoted(joined(components)));
    }
    // The backups lie inside the staged tree, so they have to go before m_staging moves that tree
    // into place, or they would arrive in the destination as well.
    for (auto& record : m_records) {
        if (!record.replaced)
            continue;
        auto opened = openExistingParent(record.components);
        if (opened.isError() || opened->walk != Walk::Ready)
            continue;
        ScopedFd parent(opened->fd);
        removeTree(parent.get(), record.backupName);
    }
    m_records.clear();
    forgetLastParent();
    // With the records cleared there is nothing left to roll back, and the destructor must not
    // try. If the move below fails, cleaning up is the task of m_staging, and its error is what
    // the caller gets.
    m_finished = true;
    return m_staging->commit(m_options.overwrite,
        { [this](int err, const std::string& path) { return writeError(err, path); },
            [this](std::string_view name, std::string_view reason) { skipEntry(name, reason); },
            [this](const std::string& text) { log(text); } });
}
