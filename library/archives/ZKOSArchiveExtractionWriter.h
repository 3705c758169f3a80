#pragma once

// The one writer every archive reader extracts through. It keeps each entry inside the
// destination folder: names that are absolute or climb with "..", paths that run
// through a link, links that lead up or out, and hard links to anything but an earlier
// entry are skipped, logged and remembered, and the run goes on. Every path is walked
// one component at a time from the destination with openat and O_NOFOLLOW, so no link
// is ever followed. Files get (mode & 0777) | 0600, folders the default mode; set-id
// bits and owners are never restored. Bytes really written and entries read are counted
// against the limits over the whole run, nested archives included, and a caller's
// cancel flag ends the run at the next entry or block.
//
// What the run itself made is never lost to a later entry: within the archive, a file
// and a folder of the same name keep the first and report the other as skipped (a later
// file of the same name still replaces an earlier one, as archivers do); the entries of
// a nested archive never replace anything the run made but take the first free name
// ("a(1).txt"). Names longer than the file system allows are skipped and named.
//
// The run writes into a hidden staged folder (the StagedFolder rule), so a run killed
// part way leaves no entry half written under a name anyone lists, only a staged folder
// the next sweep removes. A destination the run makes is that folder, moved into place
// by commit(). Into a folder that exists, the staged folder lies inside it and commit()
// moves each finished entry into place (never through a link there; a file or link in
// the way gives way when overwriting, a folder there takes the entries below it, and
// any other clash keeps what is there); a failure then puts back what was moved. A
// SIGKILL during those moves leaves some entries in place, each of them whole. The
// destructor rolls back an unfinished run. One instance serves one extraction on one
// thread.

#include "library/archives/ZKOSArchiveEntryPaths.h"
#include "library/archives/ZKOSArchiveExtractionBudget.h"
#include "library/archives/ZKOSArchiveExtractionLimits.h"
#include "library/archives/ZKOSArchiveExtractionStaging.h"
#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "platform/foundation/ErrorOr.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZKOSArchiveExtractionWriter {
public:
    struct Options {
        // Domain of the errors this writer reports (write failures, limits).
        std::string errorDomain;
        bool overwrite { true };
        ZKOSArchiveExtractionLimits limits;
        // Starts every log line ("[VqZipArchive]").
        std::string logPrefix;
        // Size of the archive (all its volumes), against which the expansion limit
        // is reckoned; 0 leaves that limit out.
        uint64_t archiveBytes { 0 };
        // Set from any thread to end the run; owned by the caller, outlives the run.
        const std::atomic<bool>* cancelled { nullptr };
    };

    // A regular file being written. Closing happens in finishFile, or on destruction.
    class File {
    public:
        File() = default;
        File(File&& other) noexcept;
        File& operator=(File&& other) noexcept;
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        // Path inside the destination, "/" between components.
        const std::string& relativePath() const { return m_relativePath; }
        // The entry's own name as the archive gave it (for logs).
        const std::string& name() const { return m_name; }

    private:
        friend class ZKOSArchiveExtractionWriter;
        int m_fd { -1 };
        std::vector<std::string> m_components;
        std::string m_relativePath;
        std::string m_name;
        uint32_t m_mode { 0644 };
        std::optional<time_t> m_modificationTime;
    };

    // Opens the destination, creating it and any missing parent first.
    static tov::ErrorOr<std::unique_ptr<ZKOSArchiveExtractionWriter>> open(const std::string& destination, Options options);
    ~ZKOSArchiveExtractionWriter();
    ZKOSArchiveExtractionWriter(const ZKOSArchiveExtractionWriter&) = delete;
    ZKOSArchiveExtractionWriter& operator=(const ZKOSArchiveExtractionWriter&) = delete;

    // Called once for every entry read from an archive; the limits error past the bound,
    // the cancelled error once the caller's flag is set.
    tov::ErrorOr<void> countEntry();

    // A new file for the entry name, or nothing when the entry is skipped (unsafe, or
    // present while overwrite is off, or a folder stands at its path).
    tov::ErrorOr<std::optional<File>> beginFile(std::string_view name, uint32_t mode, std::optional<time_t> modificationTime);
    tov::ErrorOr<void> write(File& file, const void* bytes, size_t count);
    // Applies the mode and date and closes the file; it may then be the target of a
    // hard link or a nested archive.
    tov::ErrorOr<void> finishFile(File& file);

    // Each answers true when the entry was made, false when it was skipped.
    tov::ErrorOr<bool> makeFolder(std::string_view name, std::optional<time_t> modificationTime);
    tov::ErrorOr<bool> makeSymbolicLink(std::string_view name, std::string_view target);
    // A hard link to an earlier file of this run, written as a copy of it.
    tov::ErrorOr<bool> makeHardLinkCopy(std::string_view name, std::string_view targetName);
    // Logs and remembers an entry that is not written (a device, a FIFO, an unsafe name).
    void skipEntry(std::string_view name, std::string_view reason);
    // How an entry whose name cannot be read is named in the skipped list.
    static std::string unnamedEntry(uint64_t index);

    // Nested archives. The base folder is where later entry names are resolved.
    void pushBaseFolder(const std::string& relativeFolder);
    void popBaseFolder();
    size_t nestingDepth() const { return m_paths.depth(); }
    // A file written by this run, opened for reading without following links.
    tov::ErrorOr<int> openWrittenFileForReading(const std::string& relativePath);
    void removeWrittenFile(const std::string& relativePath);
    // Undo everything recorded after mark (a nested archive that failed).
    size_t mark() const { return m_records.size(); }
    void rollbackTo(size_t mark);

    tov::ErrorOr<void> commit();
    void rollback();

    // The entries skipped so far, in archive order, with the reason.
    const std::vector<ZKOSArchiveSkippedEntry>& skippedEntries() const { return m_skipped; }
    const std::string& destination() const { return m_destination; }

private:
    // Where a walk or a leaf check ended: ready to create, an unsafe path (through a
    // link), something present that stays (overwrite off), or a folder already there.
    enum class Walk { Ready,
        Unsafe,
        Existing,
        FolderPresent,
        // The run itself made a file where a folder is wanted, or the reverse.
        FileInTheWay,
        FolderInTheWay,
        NameTooLong };
    enum class Kind { File,
        Folder,
        Link };
    // Something this run made: what it is and at which nesting level.
    struct Made {
        Kind kind { Kind::File };
        size_t level { 0 };
    };
    struct Opened {
        Walk walk { Walk::Ready };
        int fd { -1 };
    };
    struct Record {
        bool replaced { false };
        std::vector<std::string> components;
        std::string backupName;
    };

    ZKOSArchiveExtractionWriter(std::unique_ptr<ZKOSArchiveExtractionStaging> staging, Options options);

    struct Placement {
        std::vector<std::string> components;
        // Owned by the caller.
        int parentFd { -1 };
    };

    // The entry's components and its parent folder, opened (made when missing); nothing
    // when the entry is skipped. A name that resolves to the base itself is skipped
    // silently when allowBase, else as unsafe.
    tov::ErrorOr<std::optional<Placement>> place(std::string_view name, bool allowBase);
    // With create, missing folders are made; a folder of a nested archive whose name the
    // run already gave a file is renamed to a free name in components.
    tov::ErrorOr<Opened> openParent(std::vector<std::string>& components, bool create);
    tov::ErrorOr<Opened> walkToParent(std::vector<std::string>& components, bool create);
    void forgetLastParent();
    tov::ErrorOr<Opened> openExistingParent(const std::vector<std::string>& components);
    // Clears the leaf for an entry of this kind; a nested archive's entry may be given a
    // free name in components instead.
    tov::ErrorOr<Walk> prepareLeaf(int parentFd, std::vector<std::string>& components, Kind kind);
    // Skips the entry for a walk that did not end ready; true when it did.
    bool reportWalk(std::string_view name, Walk walk, const std::vector<std::string>& components);
    std::string freeName(int parentFd, const std::string& leaf) const;
    void noteMade(const std::vector<std::string>& components, Kind kind);
    const Made* madeAt(const std::vector<std::string>& components) const;
    tov::ErrorOr<void> checkCancelled() const;
    tov::ErrorOr<void> moveAside(int parentFd, const std::vector<std::string>& components);
    tov::ErrorOr<void> copyWrittenFile(const std::vector<std::string>& from, File& to);
    tov::Error writeError(int err, const std::string& path) const;
    tov::Error limitsError(std::string reason) const;
    void undo(const Record& record);
    void log(const std::string& text) const;

    std::string m_destination;
    Options m_options;
    std::unique_ptr<ZKOSArchiveExtractionStaging> m_staging;
    // The staged folder every entry is written below; owned by m_staging.
    int m_rootFd { -1 };
    ZKOSArchiveExtractionBudget m_budget;
    std::vector<Record> m_records;
    ZKOSArchiveEntryPaths m_paths;
    std::map<std::string, Made> m_made;
    size_t m_nameMax { 255 };
    // The folder the last walk ended in, kept open, and its components.
    int m_lastParentFd { -1 };
    std::vector<std::string> m_lastParent;
    std::map<std::string, std::vector<std::string>> m_writtenFiles;
    std::vector<std::pair<std::vector<std::string>, time_t>> m_folderDates;
    std::vector<ZKOSArchiveSkippedEntry> m_skipped;
    bool m_finished { false };
};
