#include "library/archives/ZKOSArchiveFolderMerge.h"

#include "library/archives/ZKOSArchiveEntryPaths.h"
#include "library/archives/ZKOSArchiveScopedFd.h"
#include "platform/foundation/DisplayText.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using ScopedFd = ZKOSArchiveScopedFd;

// The names in the folder open at fd, but "." and "..", in byte order; nothing when it
// cannot be read (errno says why).
std::optional<std::vector<std::string>> namesIn(int fd)
{
    int listed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        int err = errno;
        if (listed >= 0)
            ::close(listed);
        errno = err;
        return std::nullopt;
    }
    // The copied descriptor shares its position with the original.
    rewinddir(dir);
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}

ZKOSArchiveFolderMerge::ZKOSArchiveFolderMerge(int stagedFd, int destinationFd, std::string destination, bool overwrite, Hooks hooks)
    : m_stagedFd(stagedFd)
    , m_destinationFd(destinationFd)
    , m_destination(std::move(destination))
    , m_overwrite(overwrite)
    , m_hooks(std::move(hooks))
{
}

tov::Error ZKOSArchiveFolderMerge::failure(int err, const std::vector<std::string>& components) const
{
    return m_hooks.writeError(err, m_destination + "/" + ZKOSArchiveEntryPaths::joined(components));
}

tov::ErrorOr<void> ZKOSArchiveFolderMerge::run()
{
    m_steps.clear();
    auto merged = mergeFolder(m_stagedFd, m_destinationFd, {});
    if (merged.isError()) {
        // Put back what was there: the destination is left as it was found.
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
            undo(*it);
        m_steps.clear();
        return merged.error();
    }
    return {};
}

tov::ErrorOr<void> ZKOSArchiveFolderMerge::mergeFolder(int stagedFd, int destinationFd, const std::vector<std::string>& components)
{
    auto names = namesIn(stagedFd);
    if (!names)
        return failure(errno, components);
    for (const auto& name : *names) {
        if (components.empty() && std::find(m_ignored.begin(), m_ignored.end(), name) != m_ignored.end())
            continue;
        std::vector<std::string> path = components;
        path.push_back(name);
        struct stat staged;
        struct stat present;
        if (fstatat(stagedFd, name.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(errno, path);
        if (fstatat(destinationFd, name.c_str(), &present, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return failure(errno, path);
            // Nothing there: the entry, a whole tree for a folder, moves in at once.
            if (renameat2(stagedFd, name.c_str(), destinationFd, name.c_str(), RENAME_NOREPLACE) != 0)
                return failure(errno, path);
            m_steps.push_back({ path, false });
            continue;
        }
        if (S_ISDIR(present.st_mode) && S_ISDIR(staged.st_mode)) {
            ScopedFd stagedChild(openat(stagedFd, name.c_str(), kDirectoryFlags));
            ScopedFd destinationChild(openat(destinationFd, name.c_str(), kDirectoryFlags));
            if (stagedChild.get() < 0 || destinationChild.get() < 0)
                return failure(errno, path);
            TRY(mergeFolder(stagedChild.get(), destinationChild.get(), path));
            continue;
        }
        if (S_ISLNK(present.st_mode) && S_ISDIR(staged.st_mode)) {
            // Never written through: what the archive holds below it stays out.
            skipTree(stagedFd, path);
            continue;
        }
        if (S_ISDIR(present.st_mode) || !m_overwrite) {
            m_hooks.log("Kept the existing " + tov::DisplayText::quoted(ZKOSArchiveEntryPaths::joined(path)));
            continue;
        }
        // A file, a link or anything else that is not a folder gives way, in one step:
        // the name holds the old entry or the new one, never neither, and the old one
        // is kept in the staged folder until the run is done.
        if (renameat2(stagedFd, name.c_str(), destinationFd, name.c_str(), RENAME_EXCHANGE) != 0)
            return failure(errno, path);
        m_steps.push_back({ path, true });
    }
    return {};
}

void ZKOSArchiveFolderMerge::skipTree(int parentFd, const std::vector<std::string>& components)
{
    ScopedFd folder(openat(parentFd, components.back().c_str(), kDirectoryFlags));
    auto names = folder.get() >= 0 ? namesIn(folder.get()) : std::nullopt;
    if (!names || names->empty()) {
        m_hooks.skipEntry(ZKOSArchiveEntryPaths::joined(components), "its path runs through a link");
        return;
    }
    for (const auto& name : *names) {
        std::vector<std::string> path = components;
        path.push_back(name);
        struct stat status;
        if (fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
            skipTree(folder.get(), path);
        else
            m_hooks.skipEntry(ZKOSArchiveEntryPaths::joined(path), "its path runs through a link");
    }
}

void ZKOSArchiveFolderMerge::undo(const Step& step)
{
    std::vector<std::string> parent(step.components.begin(), step.components.end() - 1);
    ScopedFd staged(fcntl(m_stagedFd, F_DUPFD_CLOEXEC, 0));
    ScopedFd destination(fcntl(m_destinationFd, F_DUPFD_CLOEXEC, 0));
    for (const auto& component : parent) {
        staged.reset(openat(staged.get(), component.c_str(), kDirectoryFlags));
        destination.reset(openat(destination.get(), component.c_str(), kDirectoryFlags));
        if (staged.get() < 0 || destination.get() < 0)
            return;
    }
    const char* leaf = step.components.back().c_str();
    renameat2(destination.get(), leaf, staged.get(), leaf, step.exchanged ? RENAME_EXCHANGE : RENAME_NOREPLACE);
}
