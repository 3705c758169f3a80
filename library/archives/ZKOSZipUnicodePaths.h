#pragma once

// The Info-ZIP Unicode Path fields (0x7075) of a zip's entries. A writer that stores a
// name in a legacy code page may add the UTF-8 form in that field, in the central
// directory, the local header, or both; libzip reads it only from the central
// directory, and libarchive only from the local header. This reads both, the central
// one first, and maps each stored name to its UTF-8 form where the field is version 1,
// its CRC matches the stored name and its text is UTF-8. Data before the archive (a
// self-extractor's stub) is allowed for, as the central directory's own position
// tells.
//
// Reads the volumes' descriptors (not taken over) with pread, so it leaves their
// positions alone. Any thread.

#include <map>
#include <string>
#include <vector>

namespace ZKOSZipUnicodePaths {

// Stored name (raw bytes) → UTF-8 name; empty when the archive has no such field.
std::map<std::string, std::string> read(const std::vector<int>& fds);
// The same for volumes given by path (empty when one cannot be opened).
std::map<std::string, std::string> readPaths(const std::vector<std::string>& paths);

// A stored name as the app reads it: UTF-8 as it is; else its Unicode Path form; else
// read as GB 18030.
std::string nameFor(const std::string& stored, const std::map<std::string, std::string>& names);

}
