#pragma once

// The one writer every archive reader extracts through. It keeps each entry inside the
// destination folder: names that are absolute or climb with "..", paths that run
// through a link, links that lead up or out, and hard links to anything but an earlier
// entry are skipped, logged and remembered, and the run goes on. Every path is walked
// one component at a time from the destination with openat and O_NOFOLLOW, so no link
// is ever followed. Files get (mode & 0777) | 0600, folders the default mode; set-id
// bits and owners are never restored. Bytes really written and entries read are counted
// against the limits over the whole run, nested archives included.
//
// Everything the run creates is recorded, and anything it replaces is moved aside, so
// rollback() leaves the destination as it was found (removing it when the run made
// it); commit() deletes what was moved aside. The destructor rolls back an unfinished
// run. One instance serves one extraction on one thread.

#include "library/archives/ZKOSArchiveExtractionLimits.h"
#include "platform/foundation/ErrorOr.h"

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

    // Called once for every entry read from an archive; the limits error past the bound.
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

    // Nested archives. The base folder is where later entry names are resolved.
    void pushBaseFolder(const std::string& relativeFolder);
    void popBaseFolder();
    size_t nestingDepth() const { return m_bases.size(); }
    // A file written by this run, opened for reading without following links.
    tov::ErrorOr<int> openWrittenFileForReading(const std::string& relativePath);
    void removeWrittenFile(const std::string& relativePath);
    // Undo everything recorded after mark (a nested archive that failed).
    size_t mark() const { return m_records.size(); }
    void rollbackTo(size_t mark);

    tov::ErrorOr<void> commit();
    void rollback();

    // Names of the entries skipped so far, in archive order.
    const std::vector<std::string>& skippedEntries() const { return m_skipped; }
    const std::string& destination() const { return m_destination; }

private:
    // Where a walk or a leaf check ended: ready to create, an unsafe path (through a
    // link), something present that stays (overwrite off), or a folder already there.
    enum class Walk { Ready,
        Unsafe,
        Existing,
        FolderPresent };
    struct Opened {
        Walk walk { Walk::Ready };
        int fd { -1 };
    };
    struct Record {
        bool replaced { false };
        std::vector<std::string> components;
        std::string backupName;
    };

    ZKOSArchiveExtractionWriter(std::string destination, Options options, int rootFd);

    struct Placement {
        std::vector<std::string> components;
        // Owned by the caller.
        int parentFd { -1 };
    };

    std::optional<std::vector<std::string>> resolve(std::string_view name) const;
    // The entry's components and its parent folder, opened (made when missing); nothing
    // when the entry is skipped. A name that resolves to the base itself is skipped
    // silently when allowBase, else as unsafe.
    tov::ErrorOr<std::optional<Placement>> place(std::string_view name, bool allowBase);
    tov::ErrorOr<Opened> openParent(const std::vector<std::string>& components, bool create);
    tov::ErrorOr<Walk> prepareLeaf(int parentFd, const std::vector<std::string>& components, bool forFolder);
    tov::ErrorOr<void> moveAside(int parentFd, const std::vector<std::string>& components);
    tov::ErrorOr<void> copyWrittenFile(const std::vector<std::string>& from, File& to);
    tov::Error writeError(int err, const std::string& path) const;
    tov::Error limitsError() const;
    void undo(const Record& record);
    void removeCreatedRoots();
    void log(const std::string& text) const;

    std::string m_destination;
    Options m_options;
    int m_rootFd { -1 };
    uint64_t m_freeSpaceBudget { 0 };
    uint64_t m_bytesWritten { 0 };
    uint64_t m_entriesRead { 0 };
    std::vector<std::string> m_createdRoots;
    std::vector<Record> m_records;
    std::vector<std::vector<std::string>> m_bases;
    std::map<std::string, std::vector<std::string>> m_writtenFiles;
    std::vector<std::pair<std::vector<std::string>, time_t>> m_folderDates;
    std::vector<std::string> m_skipped;
    bool m_finished { false };
};
