#pragma once

// A new file that appears under its final name only when it is complete. The data
// goes to a hidden staging file in the final name's folder (so on the same file
// system), is flushed to disk, and is then moved to the final name without ever
// replacing a file there. Whatever stops the writer (a failure, a cancel, a signal,
// SIGKILL), the final name holds either the whole file or nothing; what a killed
// writer leaves is the hidden staging file, whose name records the writing process
// (".tovstage-<pid>-<start>-<random>-<final name>"), so sweepStale at the next start
// removes the leftovers of dead writers and never anything else.
// One writer thread per object; the static functions are thread-safe.

#include "platform/foundation/ErrorOr.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tov {

class StagedFile {
public:
    // Creates the staging file (empty, write-only). Fails with EEXIST when something
    // already has the final name; the final name itself is not touched.
    static ErrorOr<std::unique_ptr<StagedFile>> create(const std::filesystem::path& finalPath);
    // Writes data as a new file at finalPath in one go: staged, flushed, committed.
    static ErrorOr<void> writeNewFile(const std::filesystem::path& finalPath, std::string_view data);

    // Discards the staging file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The staging file's descriptor, for writers that write and seek themselves; -1
    // after commit or discard.
    int fd() const { return m_fd; }
    const std::filesystem::path& finalPath() const { return m_finalPath; }
    const std::filesystem::path& stagingPath() const { return m_stagingPath; }
    bool isCommitted() const { return m_committed; }

    // Appends data at the descriptor's position.
    ErrorOr<void> write(std::string_view data);
    // Flushes the data to disk, closes the file and moves it to the final name,
    // refusing (EEXIST) when a file took that name meanwhile. On any failure the
    // staging file is removed and the final name is left as it was.
    ErrorOr<void> commit();
    // Closes and removes the staging file; later calls do nothing.
    void discard();

    // The file a staged folder holds while it is written: a staging name on a folder
    // without it was made by someone else and is never swept.
    static constexpr std::string_view kFolderMarker = ".tovstage-folder-marker";

    // Removes the staging files and staged folders (with what they hold), in folder and
    // (when recursive) below it, whose writing process has ended. Live writers' files,
    // other hidden files, unmarked folders and links are left alone. Returns how many
    // were removed.
    static size_t sweepStale(const std::filesystem::path& folder, bool recursive);
    // Flushes folder's entries to disk, so that a rename or link in it survives a
    // power cut.
    static void syncFolder(const std::filesystem::path& folder);
    // True for names of the staging form, whoever wrote them: listings never show them.
    static bool isStagingName(std::string_view fileName);
    // For the other staged kinds (StagedFolder): make(path) creates the staging entry
    // at a fresh staging path for finalPath (0, or errno; EEXIST tries another name),
    // which is then registered as this process's until forgetStaging. Fails with EEXIST
    // when something has the final name.
    static ErrorOr<std::filesystem::path> createStaging(const std::filesystem::path& finalPath, const std::function<int(const std::filesystem::path&)>& make);
    static void forgetStaging(const std::filesystem::path& stagingPath);
    // A fresh staging path for finalPath, for a writer that must create the file
    // itself (exclusively) and move it into place; not registered, but listings hide it
    // and the sweep removes it once this process is gone.
    static std::filesystem::path stagingPathFor(const std::filesystem::path& finalPath);
    // Moves from to to unless to exists: 0, or errno (EEXIST when to exists).
    static int moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // For tests of what a writer stopped part way leaves: with
    // $TOVANIQUE_SIGNAL_AT_COMMIT set to "N", the Nth commit (of files and folders)
    // raises SIGKILL just before it would happen; with "N:TERM", it sends the process
    // SIGTERM and waits for it. Nothing when unset.
    static void stopHereWhenAsked();
    // Removes the staging files of every uncommitted StagedFile of this process, for a
    // process about to exit on a signal; the objects stay usable (their commits then
    // fail) and no new staging file can be created afterwards (ECANCELED). A commit
    // racing with this ends either complete or without a file.
    static size_t removeStagingFilesOfThisProcess();

private:
    StagedFile(std::filesystem::path finalPath, std::filesystem::path stagingPath, int fd);

    const std::filesystem::path m_finalPath;
    const std::filesystem::path m_stagingPath;
    int m_fd { -1 };
    bool m_committed { false };
    bool m_discarded { false };
};

} // namespace tov
