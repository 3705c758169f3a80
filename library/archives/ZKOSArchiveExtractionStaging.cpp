#include "library/archives/ZKOSArchiveExtractionStaging.h"

#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveScopedFd.h"
#include "platform/foundation/StagedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The name the staged folder of a run into an existing folder is made for; it never
// takes it, its content being moved into place entry by entry.
constexpr const char* kMergeStagingName = ".tovanique-extraction";

}

tov::ErrorOr<std::unique_ptr<ZKOSArchiveExtractionStaging>> ZKOSArchiveExtractionStaging::open(const std::string& destination, const std::string& errorDomain)
{
    // The destination itself is the caller's choice and may be reached through a link;
    // only what lies inside it is guarded.
    std::vector<std::string> created;
    std::string trimmed = fs::path(destination).lexically_normal().string();
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    fs::path path(trimmed);
    std::vector<fs::path> missing;
    for (fs::path probe = path; !probe.empty(); probe = probe.parent_path()) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(probe, error)))
            break;
        missing.push_back(probe);
        if (probe == probe.parent_path())
            break;
    }
    // The destination itself is made as a staged folder, which takes its name only once
    // the run is complete: a run killed part way leaves no half-extracted folder, only a
    // hidden one the next start sweeps.
    bool stageDestination = !missing.empty() && missing.front() == path;
    if (stageDestination)
        missing.erase(missing.begin());
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
            int err = errno;
            for (auto undo = created.rbegin(); undo != created.rend(); ++undo)
                ::rmdir(undo->c_str());
            return err == ENOSPC ? tov::Error::fromErrno(err, it->string())
                                 : ZKOSArchiveErrors::make(errorDomain, kZKOSArchiveErrorWriteFailed, kZKOSArchiveWriteFailedText);
        }
        created.push_back(it->string());
    }
    auto undoCreated = [&] {
        for (auto undo = created.rbegin(); undo != created.rend(); ++undo)
            ::rmdir(undo->c_str());
    };
    // A folder that is there already is written into only at the end: the run fills a
    // staged folder inside it (so on its file system) and commit() moves each finished
    // entry into place, so a run killed part way has put no entry there half written.
    ZKOSArchiveScopedFd existing;
    if (!stageDestination) {
        existing.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (existing.get() < 0) {
            int err = errno;
            undoCreated();
            return tov::Error::fromErrno(err, path.string());
        }
    }
    auto made = tov::StagedFolder::create(stageDestination ? path : path / kMergeStagingName);
    if (made.isError()) {
        undoCreated();
        return made.error();
    }
    std::unique_ptr<tov::StagedFolder> staged = std::move(made.value());
    int fd = ::open(staged->stagingPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        staged.reset();
        undoCreated();
        return tov::Error::fromErrno(err, path.string());
    }
    std::unique_ptr<ZKOSArchiveExtractionStaging> staging(new ZKOSArchiveExtractionStaging);
    staging->m_staged = std::move(staged);
    staging->m_rootFd = fd;
    staging->m_createdRoots = std::move(created);
    if (!stageDestination) {
        staging->m_destinationFd = existing.release();
        staging->m_destination = path.string();
    }
    return staging;
}

ZKOSArchiveExtractionStaging::~ZKOSArchiveExtractionStaging()
{
    if (m_rootFd >= 0)
        ::close(m_rootFd);
    if (m_destinationFd >= 0)
        ::close(m_destinationFd);
}

void ZKOSArchiveExtractionStaging::removeCreatedRoots()
{
    for (auto it = m_createdRoots.rbegin(); it != m_createdRoots.rend(); ++it)
        ::rmdir(it->c_str());
    m_createdRoots.clear();
}

void ZKOSArchiveExtractionStaging::discard()
{
    m_staged->discard();
    removeCreatedRoots();
}

tov::ErrorOr<void> ZKOSArchiveExtractionStaging::commit(bool overwrite, const ZKOSArchiveFolderMerge::Hooks& hooks)
{
    if (!intoExistingFolder()) {
        auto moved = m_staged->commit();
        if (moved.isError()) {
            removeCreatedRoots();
            return hooks.writeError(static_cast<int>(moved.error().code), m_staged->finalPath().string());
        }
        m_createdRoots.clear();
        return {};
    }
    tov::StagedFile::stopHereWhenAsked();
    // The data first: an entry moved into place is a whole one.
    ::syncfs(m_rootFd);
    ZKOSArchiveFolderMerge merge(m_rootFd, m_destinationFd, m_destination, overwrite, hooks);
    merge.ignoreTopLevelName(std::string(tov::StagedFile::kFolderMarker));
    auto merged = merge.run();
    if (merged.isError()) {
        m_staged->discard();
        return merged.error();
    }
    ::syncfs(m_destinationFd);
    // What the run replaced now lies in the staged folder, and goes with it.
    m_staged->discard();
    m_createdRoots.clear();
    return {};
}
