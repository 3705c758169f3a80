#pragma once

// Where one extraction writes until it is complete, and how the finished tree takes its
// place (the StagedFolder rule). A destination that is missing is made as a hidden
// staged folder beside it (its missing parents made first), which commit() moves to the
// destination's name. Into a folder that exists, the staged folder lies inside it, on
// its file system, and commit() moves each finished entry into place through
// ZKOSArchiveFolderMerge. discard() removes the staged folder and the parents open()
// made, so a failed run leaves nothing behind. One extraction on one thread.

#include "library/archives/ZKOSArchiveFolderMerge.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/StagedFolder.h"

#include <memory>
#include <string>
#include <vector>

class ZKOSArchiveExtractionStaging {
public:
    // The destination itself is the caller's choice and may be reached through a link.
    // errorDomain is that of the error for a parent that cannot be made.
    static tov::ErrorOr<std::unique_ptr<ZKOSArchiveExtractionStaging>> open(const std::string& destination, const std::string& errorDomain);
    ~ZKOSArchiveExtractionStaging();
    ZKOSArchiveExtractionStaging(const ZKOSArchiveExtractionStaging&) = delete;
    ZKOSArchiveExtractionStaging& operator=(const ZKOSArchiveExtractionStaging&) = delete;

    // The staged folder, open; owned here.
    int rootFd() const { return m_rootFd; }
    std::string stagingPath() const { return m_staged->stagingPath().string(); }
    // True when the destination was there before the run.
    bool intoExistingFolder() const { return m_destinationFd >= 0; }

    // The hooks name the errors and skipped entries of the merge into an existing folder.
    tov::ErrorOr<void> commit(bool overwrite, const ZKOSArchiveFolderMerge::Hooks& hooks);
    void discard();

private:
    ZKOSArchiveExtractionStaging() = default;
    void removeCreatedRoots();

    std::unique_ptr<tov::StagedFolder> m_staged;
    int m_rootFd { -1 };
    // The existing destination, when the run merges into one.
    int m_destinationFd { -1 };
    std::string m_destination;
    // The parents open() made, outermost first.
    std::vector<std::string> m_createdRoots;
};
