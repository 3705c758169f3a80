#pragma once

// The archive adaptor every format derives from: it answers whether the entries can be
// listed, whether extraction needs a password and whether the set one opens the archive,
// and extracts the whole archive into a folder, synchronously or in the background.
// Made for one archive path (by the generator); the library screen keeps it on the main
// thread while the user answers a password prompt. The background form holds the
// adaptor until its completion has run on the main queue, so a caller may drop it.

#include "library/archives/ZKOSArchiveFileEorsInfo.h"
#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZKOSBaseEorsArchive : public std::enable_shared_from_this<ZKOSBaseEorsArchive> {
public:
    using Completion = std::function<void(bool success, const std::optional<tov::Error>& error)>;

    static std::shared_ptr<ZKOSBaseEorsArchive> create(std::string path);
    virtual ~ZKOSBaseEorsArchive() = default;

    // Full path of the archive file.
    std::string filePath;

    // The type code of filePath, worked out each time.
    int64_t archiveType() const;

    // Empty means none.
    const std::string& password() const { return m_password; }
    virtual void setPassword(std::string password) { m_password = std::move(password); }

    // Every format lists its items except tar and gzip; no format gives the listing
    // itself (listFileInfo answers nothing).
    virtual bool canListFileItems();
    virtual bool isCompressVideoFilePasswordProtected();
    virtual bool isCompressVideoFilePasswordValidate();
    virtual std::optional<std::vector<ZKOSArchiveFileEorsInfo>> listFileInfo(tov::Error* error);

    // Extracts every entry into destFolder on the calling thread. Unsafe entries are
    // skipped (see skippedEntries); on failure nothing the run created is left.
    virtual bool decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error);
    bool decompressCompressVideoArchiveToDestFolder(const std::string& destFolder);
    // The same on the default-priority global queue; completion on the main queue.
    void decompressCompressVideoArchiveToDestFolderCompletion(const std::string& destFolder, Completion completion);

    // Ends the extraction under way (or the next one) from any thread: it fails with
    // the cancelled error (-10) and removes what it wrote. The background form clears
    // the request on the main queue before its completion runs.
    void cancelExtraction() { m_cancelled.store(true); }

    // The entries the last extraction did not write, with the reason; names only.
    std::vector<ZKOSArchiveSkippedEntry> skippedEntriesWithReasons() const;
    std::vector<std::string> skippedEntries() const;

protected:
    explicit ZKOSBaseEorsArchive(std::string path);
    void setSkippedEntries(std::vector<ZKOSArchiveSkippedEntry> entries);
    // The flag the extraction reads for a cancel.
    const std::atomic<bool>* cancellation() const { return &m_cancelled; }

private:
    std::string m_password;
    std::atomic<bool> m_cancelled { false };
    mutable std::mutex m_skippedMutex;
    // Guarded by m_skippedMutex: written by an extraction on any thread.
    std::vector<ZKOSArchiveSkippedEntry> m_skippedEntries;
};
