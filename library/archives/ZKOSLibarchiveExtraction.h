#pragma once

// The reading loop shared by the rar, 7z, tar and gzip readers, on libarchive: volumes
// are read in a row (archive_read_open_filenames), every entry goes through the shared
// extraction writer, and a failure carries libarchive's message in our error domain
// ("ZKOSArchiveErrorDomain", code -1). Gzip is inflated by zlib, which checks each
// member's checksum, before libarchive sees the bytes. Encrypted RAR and 7z entries
// cannot be decrypted by any library here: they fail the run with "Encrypted RAR
// archives are not supported" (or "... 7z ..."). Synchronous, on the caller's thread.

#include "platform/foundation/ErrorOr.h"

#include <string>
#include <vector>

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
};

// Extracts every entry. skippedEntries, when given, receives the unsafe entries' names.
tov::ErrorOr<void> extract(const Request& request, std::vector<std::string>* skippedEntries = nullptr);
// The same in the readers' form: false on failure, with the reason in *error when given.
bool extractReportingError(const Request& request, tov::Error* error, std::vector<std::string>* skippedEntries);

}
