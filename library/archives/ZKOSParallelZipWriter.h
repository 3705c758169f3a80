#pragma once

// Writes a zip archive whose entries are compressed on several cores and stored in
// order. Entries are independent, and so are the 1 MiB pieces of a large file: each
// piece is deflated on its own with the 32 KiB before it as its dictionary and ends on a
// byte boundary (a sync flush), so the pieces joined are one Deflate stream, as if one
// thread had written it. One writer thread takes the pieces in order, encrypts them
// (WinZip AES-256, whose counter runs through the whole entry) and writes them; at most
// a few pieces per core are in memory at once.
//
// Entries: Deflate (level 6, zlib's default) or stored, MS-DOS dates, Unix modes in
// the external attributes, the UTF-8 flag on names outside ASCII, WinZip AES-256 as
// AE-1 (the CRC is kept), and Zip64 fields where sizes, offsets or the entry count need
// them. Synchronous; the caller's thread writes, worker threads compress.

#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <string>
#include <vector>

class ZKOSParallelZipWriter {
public:
    struct Entry {
        enum class Kind { File,
            Data,
            Folder };
        Kind kind { Kind::File };
        // The entry name, UTF-8, "/" between folders (a folder's ends in "/").
        std::string name;
        // A file is read when the archive is written, up to the size it had when added.
        std::string path;
        uint64_t size { 0 };
        // The bytes of a data entry (a link's target, a placeholder).
        std::string data;
        // Unix file type and permission bits.
        uint32_t mode { 0 };
        int64_t modificationTime { 0 };
        bool compress { true };
        // Encrypted with WinZip AES-256 when not empty.
        std::string password;
    };

    void add(Entry entry) { m_entries.push_back(std::move(entry)); }
    size_t count() const { return m_entries.size(); }

    // Writes the whole archive into the descriptor (an empty, seekable file) with as
    // many worker threads as the machine has cores, at most eight.
    tov::ErrorOr<void> writeTo(int fd) const;

private:
    std::vector<Entry> m_entries;
};
