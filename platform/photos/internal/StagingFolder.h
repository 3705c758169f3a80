#pragma once

// One change's own folder under the library's tmp/: the copies it stages and a
// journal of the stored names it is about to put into media/ or take out of it.
// The folder stays locked (flock) while its owner lives, so the next process to open
// the library tells a folder whose owner was killed from one in use by another
// process, and sweeps only the first kind: never a live change's files, and never a
// stored file that no journal names. Owned by one thread at a time.

#include "platform/foundation/ErrorOr.h"

#include <memory>
#include <string>
#include <vector>

namespace tov::photos {

class StagingFolder {
public:
    // Makes a new "<UUID>.staging" folder in parent and locks it.
    static ErrorOr<std::unique_ptr<StagingFolder>> create(const std::string& parent);
    // The staging folders in parent whose owners are gone, now locked by the caller.
    // Plain files with the bare-UUID names that earlier versions staged under are
    // removed; anything else in parent is left alone.
    static std::vector<std::unique_ptr<StagingFolder>> claimAbandoned(const std::string& parent);
    // Removes the folder with everything in it, then lets the lock go.
    ~StagingFolder();

    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string pathFor(const std::string& name) const { return m_path + "/" + name; }

    // Records the stored names a change is about to create or remove; called once,
    // before the first of them is touched.
    ErrorOr<void> writeJournal(const std::vector<std::string>& storedNames);
    // The names an abandoned folder's journal lists (plain file names only).
    std::vector<std::string> journal() const;

private:
    StagingFolder(std::string path, int fd)
        : m_path(std::move(path))
        , m_fd(fd)
    {
    }

    std::string m_path;
    // The folder itself, open and flock-ed for this object's lifetime.
    int m_fd;
};

} // namespace tov::photos
