#pragma once

// A new folder that appears under its final name only when everything in it is
// written: the StagedFile rule for a whole tree. The writer fills a hidden staging
// folder beside the final name (same naming, so listings hide it and sweepStale at
// the next start removes it when its writer died), which holds a marker file until
// commit moves it into place without ever replacing anything there.
// One writer thread per object.

#include "platform/foundation/ErrorOr.h"

#include <filesystem>
#include <memory>

namespace tov {

class StagedFolder {
public:
    // Creates the staging folder, empty but for its marker. Fails with EEXIST when
    // something has the final name.
    static ErrorOr<std::unique_ptr<StagedFolder>> create(const std::filesystem::path& finalPath);

    // Removes the staging folder and what it holds unless it was committed.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    const std::filesystem::path& finalPath() const { return m_finalPath; }
    const std::filesystem::path& stagingPath() const { return m_stagingPath; }

    // Flushes the folder, drops the marker and moves the folder to the final name,
    // refusing (EEXIST) when something took that name meanwhile; on failure the
    // staging folder is removed.
    ErrorOr<void> commit();
    // Removes the staging folder and what it holds; later calls do nothing.
    void discard();

private:
    StagedFolder(std::filesystem::path finalPath, std::filesystem::path stagingPath);

    const std::filesystem::path m_finalPath;
    const std::filesystem::path m_stagingPath;
    bool m_done { false };
};

} // namespace tov
