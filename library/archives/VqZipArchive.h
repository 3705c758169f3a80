#pragma once

// The zip reader and writer under the archive layer, on libzip. Class methods do
// whole-archive work: tell whether entries are encrypted or a password fits, extract an
// archive into a folder, create one from files, a folder, or chosen items of one folder.
// An instance writes one archive entry by entry: initWithPath, open, writes, close. No
// locking: every call works on its own archive handle, on the caller's thread (callers
// use a background queue).
//
// Reading is on libzip; an archive libzip cannot read as the format defines it (a
// compression method it lacks, WinZip AE-2 entries, data before the archive) is read
// through libarchive's zip reader into the same run, with the same password and codes.
//
// Errors are in "VqZipArchiveErrorDomain". libzip's answers map onto its codes: an
// archive neither library can open is -1; an entry that cannot be opened is -2, "The
// password is wrong" when that is the reason (ZIP_ER_NOPASSWD, ZIP_ER_WRONGPASSWD, at
// the opening or found late); entry information that cannot be
// read is -3 "failed to retrieve info for file"; entry data that does not check out
// (ZIP_ER_CRC, which also covers a failed WinZip AES authentication, and damaged
// compressed data) is -3 "crc check failed for file"; a write that fails is -5 (or the
// system's "no space" error); -8, -9 and -10 are the extraction limits, a missing volume
// and a cancelled run.
//
// Extraction goes through the shared extraction writer: names are raw bytes decoded as
// UTF-8, else GB 18030, "\" taken as "/"; unsafe entries are skipped and named; nested
// ".zip" files are opened down to the limits' depth once the archive holding them is
// written, and never replace what the run wrote; a failure removes what the run created.
// Creation collects the entries and writes them at close, compressed on several cores
// (ZKOSParallelZipWriter), into a staged file (StagedFile) beside the destination that
// is renamed into place without overwriting anything, so an archive appears whole or not
// at all.

#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "library/archives/ZKOSParallelZipWriter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/StagedFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VqZipArchive {
public:
    // (paths handled so far, paths given or listed).
    using ProgressHandler = std::function<void(uint64_t entryNumber, uint64_t total)>;

    static bool isFilePasswordProtectedAtPath(const std::string& path);
    // Whether password opens the archive's first encrypted entry; an archive without one
    // answers YES for any password.
    static bool isPasswordValidForArchiveAtPathPasswordError(const std::string& path, const std::string& password, tov::Error* error);

    static bool unzipFileAtPathToDestination(const std::string& path, const std::string& destination);
    // Keeps dates and permissions. An empty password means none. skippedEntries, when
    // given, receives the entries that were not written, with the reason; cancelled,
    // when set from any thread, ends the run (nothing is kept).
    static bool unzipFileAtPathToDestinationOverwritePasswordError(const std::string& path, const std::string& destination,
        bool overwrite, const std::string& password, tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries = nullptr,
        const std::atomic<bool>* cancelled = nullptr);
    static bool unzipFileAtPathToDestinationPreserveAttributesOverwritePasswordError(const std::string& path, const std::string& destination,
        bool preserveAttributes, bool overwrite, const std::string& password, tov::Error* error,
        std::vector<ZKOSArchiveSkippedEntry>* skippedEntries = nullptr, const std::atomic<bool>* cancelled = nullptr);

    // Creation. Each answers NO, leaving no archive, when the destination exists, a source
    // cannot be read, an item lies outside the parent folder, or the archive cannot be
    // written.
    static bool createZipFileAtPathWithFilesAtPaths(const std::string& path, const std::vector<std::string>& paths);
    static bool createZipFileAtPathWithFilesAtPathsWithPassword(const std::string& path, const std::vector<std::string>& paths, const std::string& password);
    static bool createZipFileAtPathWithContentsOfDirectory(const std::string& path, const std::string& directory);
    static bool createZipFileAtPathWithContentsOfDirectoryKeepParentDirectory(const std::string& path, const std::string& directory, bool keepParentDirectory);
    static bool createZipFileAtPathWithContentsOfDirectoryWithPassword(const std::string& path, const std::string& directory, const std::string& password);
    static bool createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPassword(const std::string& path, const std::string& directory,
        bool keepParentDirectory, const std::string& password);
    static bool createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPasswordAndProgressHandler(const std::string& path,
        const std::string& directory, bool keepParentDirectory, const std::string& password, const ProgressHandler& progress);
    // Entry names are the item paths relative to parentDirectory; links below a chosen
    // folder are stored as links, empty folders as a ".DS_Store" placeholder.
    static bool createZipFileAtPathWithNeedZipItemPathsParentDirectoryWithPasswordAndProgressHandler(const std::string& path,
        const std::vector<std::string>& itemPaths, const std::string& parentDirectory, const std::string& password, const ProgressHandler& progress);

    // initWithPath.
    explicit VqZipArchive(std::string path);
    ~VqZipArchive();
    VqZipArchive(const VqZipArchive&) = delete;
    VqZipArchive& operator=(const VqZipArchive&) = delete;

    const std::string& path() const { return m_path; }

    // NO when something already exists at the path or its folder cannot take the archive.
    bool open();
    bool writeFileWithPassword(const std::string& filePath, const std::string& password);
    // A regular file's entry (name defaults to its last path component), or the link's
    // own entry when filePath is a symbolic link. NO when it cannot be read.
    bool writeFileAtPathWithFileNameWithPassword(const std::string& filePath, const std::string& fileName, const std::string& password);
    bool writeFolderAtPathWithFolderNameWithPassword(const std::string& folderPath, const std::string& folderName, const std::string& password);
    bool writeDataFilenameWithPassword(const std::string& data, const std::string& fileName, const std::string& password);
    // Writes the archive and moves it into place; NO (leaving nothing) when that fails.
    bool close();
    // Drops the archive being written; nothing appears at the path.
    void discard();

private:
    std::string m_path;
    // The archive being written, between open and close or discard.
    std::unique_ptr<tov::StagedFile> m_staged;
    int m_fd { -1 };
    std::unique_ptr<ZKOSParallelZipWriter> m_entries;
};
