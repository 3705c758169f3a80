#pragma once

// Archives made in the tests' own code: zip through libzip, tar, 7z and tgz through
// libarchive's writers, gzip through zlib, RAR4 through a small stored-entry writer
// here; plus byte splitting, byte flipping and a snapshot of a folder tree (links not
// followed) to show that nothing changed.

#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace archive_test {

namespace fs = std::filesystem;

struct Entry {
    enum class Kind { File,
        Folder,
        Symlink,
        HardLink };
    Kind kind { Kind::File };
    std::string name;
    // File content, or the target of a link.
    std::string data;
    uint32_t mode { 0644 };
    int64_t modificationTime { 1700000000 };

    static Entry file(std::string name, std::string data, uint32_t mode = 0644) { return { Kind::File, std::move(name), std::move(data), mode }; }
    static Entry folder(std::string name, uint32_t mode = 0755) { return { Kind::Folder, std::move(name), {}, mode }; }
    static Entry symlink(std::string name, std::string target) { return { Kind::Symlink, std::move(name), std::move(target), 0777 }; }
    static Entry hardLink(std::string name, std::string target) { return { Kind::HardLink, std::move(name), std::move(target), 0644 }; }
};

// Bytes that do not compress, the same for the same seed.
std::string noise(size_t size, uint32_t seed = 1);

// A fresh folder below the test's device home.
fs::path workFolder(const std::string& name);
void writeFile(const fs::path& path, const std::string& content);
std::string readFile(const fs::path& path);

struct ZipOptions {
    // 0: none; ZIP_EM_AES_256 or ZIP_EM_TRAD_PKWARE with password.
    uint16_t encryption { 0 };
    std::string password;
    // Only these entry indexes are encrypted (all when empty).
    std::vector<size_t> encryptedIndexes;
    bool store { false };
    // Names are stored as raw bytes without the UTF-8 flag.
    bool rawNames { false };
};
void makeZip(const fs::path& path, const std::vector<Entry>& entries, const ZipOptions& options = {});
std::string zipBytes(const std::vector<Entry>& entries, const ZipOptions& options = {});
// A zip holding a zip holding ... depth levels, the innermost holding innermostName.
std::string nestedZipBytes(int depth, const std::string& innermostName);

enum class LibarchiveFormat { Tar,
    TarGzip,
    SevenZip };
void makeLibarchive(const fs::path& path, LibarchiveFormat format, const std::vector<Entry>& entries);
void makeGzip(const fs::path& path, const std::string& content);

struct RarEntry {
    std::string name;
    std::string data;
    bool folder { false };
    bool encrypted { false };
    // The name (UTF-8 here, Basic Multilingual Plane only) stored as WinRAR stores
    // names outside ASCII: an OEM form, a NUL, then the encoded UTF-16 form.
    bool unicodeName { false };
};
// RAR4 with stored entries, in one volume or cut after volumeSize data bytes; each
// volume's bytes, first first.
std::vector<std::string> makeRar4(const std::vector<RarEntry>& entries, size_t volumeSize = 0, bool newNumbering = true);

// Writes bytes cut into pieces of pieceSize to base + suffixes (".001", ".002"...).
std::vector<fs::path> splitInto(const std::string& bytes, const fs::path& base, size_t pieceSize, size_t width = 3);
void flipByte(const fs::path& path, uint64_t offset);
void truncateTo(const fs::path& path, uint64_t size);

// Every entry below root (links not followed): path → type, mode and content or target.
std::map<std::string, std::string> snapshot(const fs::path& root);
// The same without modes: "file " + bytes, "folder", or "link " + target.
std::map<std::string, std::string> contents(const fs::path& root);

// An extraction through the adaptor the generator makes for the archive's name.
struct Extraction {
    bool success { false };
    tov::Error error;
    std::vector<ZKOSArchiveSkippedEntry> skipped;
};
Extraction extractWithAdaptor(const fs::path& archive, const fs::path& destination, const std::string& password = {});

// Runs a program found on PATH (never through a shell) in the folder, under a UTF-8
// locale, its output discarded; its exit status, or -1 when it could not run.
int runProgram(const std::vector<std::string>& arguments, const fs::path& folder = {});

}
