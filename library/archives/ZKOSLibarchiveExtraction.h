#pragma once

// The reading loop shared by the rar, 7z, tar and gzip readers, on libarchive: volumes
// are read in a row (archive_read_open_filenames), every entry goes through the shared
// extraction writer, and a failure carries libarchive's message in our error domain
// ("ZKOSArchiveErrorDomain", code -1). Gzip is inflated by zlib, which checks each
// member's checksum, before libarchive sees the bytes. Encrypted RAR and 7z entries
// cannot be decrypted by any library here: they fail the run with "Encrypted RAR
// archives are not supported" (or "... 7z ...").
//
// The same loop reads the zips the zip class's own library cannot (compression methods
// it lacks, WinZip AE-2 entries, data before the archive), into a run the zip class
// started, with its password and its error codes.
//
// Entry names are read whatever the process's locale: libarchive converts them under a
// UTF-8 locale for this thread only, and a name that comes back as raw bytes is read as
// UTF-8, else GB 18030; an entry whose name cannot be read at all is skipped as
// "entry N" with that reason. Synchronous, on the caller's thread.

#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "platform/foundation/ErrorOr.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZKOSArchiveExtractionWriter;

namespace ZKOSLibarchiveExtraction {

enum class Format {
    Rar,
    SevenZip,
    Tar,
    // A gzip stream holding a tar, or else one file.
    Gzip,
    // A gzip stream holding a tar.
    TarGzip,
};

struct Request {
    std::string archivePath;
    Format format { Format::Tar };
    std::string destination;
    bool overwrite { true };
    // Ends the run when set (from any thread); owned by the caller.
    const std::atomic<bool>* cancelled { nullptr };
};

// Extracts every entry. skippedEntries, when given, receives the entries not written.
tov::ErrorOr<void> extract(const Request& request, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries = nullptr);
// The same in the readers' form: false on failure, with the reason in *error when given.
bool extractReportingError(const Request& request, tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries);

// A zip read into a run under way: from its volumes' paths, or from a descriptor (a
// nested zip; not taken over). Errors are the zip class's ("VqZipArchiveErrorDomain").
// zipWritten is told every file written whose name ends in ".zip".
struct ZipSource {
    std::vector<std::string> paths;
    int fd { -1 };
};
tov::ErrorOr<void> extractZip(ZKOSArchiveExtractionWriter& writer, const ZipSource& source, const std::string& password,
    bool preserveAttributes, const std::function<void(const std::string& relativePath)>& zipWritten);
// Whether libarchive can open the zip at all (an archive neither library opens keeps
// the zip class's own error).
bool canOpenZip(const ZipSource& source);
// Whether the zip holds an encrypted entry, and whether password opens the first one
// (nothing when libarchive cannot tell).
bool zipHasEncryptedEntries(const ZipSource& source);
std::optional<bool> zipPasswordOpens(const ZipSource& source, const std::string& password);

}
