/*
 * Builds archives byte by byte or through libzip, libarchive and zlib, damages or splits them, and
 * turns folder trees into maps that tests can compare. Entries and options go in as plain structs,
 * and the makers write files below the test's device home or return the bytes. The RAR4 writer
 * assembles its own blocks, each behind a checksum, and starts a new volume whenever the room for
 * data runs out. Other helpers run outside programs and send an archive through the adaptor under
 * test, gathering its result, error and skipped entries.
 */
#include "ArchiveTestSupport.h"

#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace archive_test {

// A linear congruential generator: the state wraps modulo 2^32, so a seed gives the same bytes on
// each call and tests can call it again for the expected content.
std::string noise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, which a compressor could exploit.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Empties a folder left under the same name, so two folders in use at the same time need different
// names.
fs::path workFolder(const std::string& name)
{
    fs::path folder = tov::test::TemporaryDeviceHome::path() / "work" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
}

// A missing file reads as an empty string, so a comparison with empty content does not prove that
// the file exists.
std::string readFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

// Returns nothing because the ASSERT macros need a void function. A failed one leaves only this
// function, and the caller carries on unless it checks for fatal failures.
void makeZip(const fs::path& path, const std::vector<Entry>& entries, const ZipOptions& options)
{
    // ZIP_EXCL refuses an existing file, so an earlier archive at this path has to go first.
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        zip_int64_t index;
        uint32_t type = 0100000;
        if (entry.kind == Entry::Kind::Folder) {
            std::string name = entry.name;
            if (!name.empty() && name.back() == '/')
                name.pop_back();
            index = zip_dir_add(archive, name.c_str(), options.rawNames ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_GUESS);
            type = 0040000;
        } else {
            // libzip reads the source only at zip_close and then releases the copy with free,
            // hence malloc. The extra byte keeps the request above zero for empty entries.
            void* copy = std::malloc(entry.data.size() + 1);
            std::memcpy(copy, entry.data.data(), entry.data.size());
            zip_source_t* source = zip_source_buffer(archive, copy, entry.data.size(), 1);
            // An entry whose name is already present replaces the earlier one, so this writer
            // cannot make a zip with duplicate file names.
            index = zip_file_add(archive, entry.name.c_str(), source, (options.rawNames ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_GUESS) | ZIP_FL_OVERWRITE);
            if (entry.kind == Entry::Kind::Symlink)
                type = 0120000;
        }
        ASSERT_GE(index, 0) << zip_strerror(archive) << " for " << entry.name;
        auto at = static_cast<zip_uint64_t>(index);
        // The Unix type and mode sit in the upper 16 bits: a file with mode 0644 gives 0100644, or
        // 0x81A4, and so 0x81A40000. The type is what marks a symlink, whose data is its target.
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, (type | entry.mode) << 16);
        // libzip 1.7.3 derives the old scheme's check byte from the entry's original
        // time, so a changed date would make every password wrong.
        if (options.encryption != ZIP_EM_TRAD_PKWARE)
            zip_file_set_mtime(archive, at, static_cast<time_t>(entry.modificationTime), 0);
        zip_set_file_compression(archive, at, options.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // The indexes count positions in entries, not in the archive, and an empty list means that
        // all of them are encrypted.
        bool encrypt = options.encryption != 0
            && (options.encryptedIndexes.empty() || std::find(options.encryptedIndexes.begin(), options.encryptedIndexes.end(), i) != options.encryptedIndexes.end());
        if (encrypt) {
            ASSERT_EQ(zip_file_set_encryption(archive, at, options.encryption, options.password.c_str()), 0) << zip_strerror(archive);
        }
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Goes through one fixed temporary file, so two calls must not run at the same time. Nested use
// works because the bytes are read back before the next call starts.
std::string zipBytes(const std::vector<Entry>& entries, const ZipOptions& options)
{
    fs::path temporary = tov::test::TemporaryDeviceHome::path() / "zip-bytes.zip";
    makeZip(temporary, entries, options);
    std::string bytes = readFile(temporary);
    fs::remove(temporary);
    return bytes;
}

// Builds from the inside out. A depth of 3 first makes the zip with innermostName, wraps it as
// n3.zip, then wraps that as n2.zip; a depth of 1 or less returns the innermost zip alone.
std::string nestedZipBytes(int depth, const std::string& innermostName)
{
    std::string bytes = zipBytes({ Entry::file(innermostName, "the bottom") });
    for (int level = depth; level > 1; --level)
        bytes = zipBytes({ Entry::file("n" + std::to_string(level) + ".zip", bytes) });
    return bytes;
}

// For each entry the header goes out before the data, and the header already states the size, so
// the size must be set first. Links carry their target in the header and write no data.
void makeLibarchive(const fs::path& path, LibarchiveFormat format, const std::vector<Entry>& entries)
{
    archive* writer = archive_write_new();
    if (format == LibarchiveFormat::SevenZip) {
        archive_write_set_format_7zip(writer);
    } else {
        archive_write_set_format_pax_restricted(writer);
        if (format == LibarchiveFormat::TarGzip)
            archive_write_add_filter_gzip(writer);
    }
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK) << archive_error_string(writer);
    for (const Entry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_mtime(entry, item.modificationTime, 0);
        switch (item.kind) {
        case Entry::Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
            break;
        case Entry::Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Kind::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.data.c_str());
            break;
        // In the tar forms a hard link names an entry by its path, so the target should come
        // earlier in the list for an extractor to find it.
        case Entry::Kind::HardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.data.c_str());
            archive_entry_set_size(entry, 0);
            break;
        }
        archive_entry_set_perm(entry, item.mode);
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
        if (item.kind == Entry::Kind::File && !item.data.empty())
            archive_write_data(writer, item.data.data(), item.data.size());
        archive_entry_free(entry);
    }
    ASSERT_EQ(archive_write_close(writer), ARCHIVE_OK);
    archive_write_free(writer);
}

// With empty content gzclose still writes the header and trailer, which gives a valid gzip file of
// no bytes.
void makeGzip(const fs::path& path, const std::string& content)
{
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!content.empty())
        gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
    gzclose(file);
}

namespace {

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12. Bits above the
// lowest 16 are dropped.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

uint32_t crcOf(std::string_view bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A block: its 2-byte CRC over everything after it, then the rest.
std::string block(const std::string& afterCrc)
{
    std::string out;
    put16(out, crcOf(afterCrc) & 0xffff);
    return out + afterCrc;
}

// The stated size counts the checksum that block puts in front: 2 + 1 + 2 + 2 + 2 + 4 = 13 bytes.
// A field added here must change that number too.
std::string mainHeader(uint32_t flags)
{
    std::string header;
    header += static_cast<char>(0x73);
    put16(header, flags);
    put16(header, 13);
    put16(header, 0);
    put32(header, 0);
    return block(header);
}

std::string endBlock(bool nextVolume)
{
    std::string header;
    header += static_cast<char>(0x7b);
    put16(header, 0x4000 | (nextVolume ? 0x0001 : 0));
    put16(header, 7);
    return block(header);
}

// WinRAR's name field for a name outside ASCII: '_' for every non-ASCII byte, a NUL,
// the high byte, then each UTF-16 unit as (low, high) under flag bits 10.
std::string rarUnicodeNameField(const std::string& utf8)
{
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t code = byte;
        size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2
                                                      : 3;
        if (length == 2)
            code = ((byte & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
        if (length == 3)
            code = ((byte & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
        units += static_cast<char16_t>(code);
        i += length;
    }
    std::string field;
    for (char c : utf8)
        field += static_cast<unsigned char>(c) < 0x80 ? c : '_';
    field += '\0';
    field += '\0';
    // Each flag byte 0xAA is binary 10101010, four pairs of bits for four units, so a new one
    // starts every fourth unit. For "é" (C3 A9) the unit is 0x00E9 and the field is "__", 00, 00,
    // AA, E9, 00.
    for (size_t i = 0; i < units.size(); i += 4) {
        field += static_cast<char>(0xAA);
        for (size_t j = i; j < std::min(units.size(), i + 4); ++j) {
            field += static_cast<char>(units[j] & 0xFF);
            field += static_cast<char>(units[j] >> 8);
        }
    }
    return field;
}

// Builds one header and the piece of data behind it. A file split over volumes gets a block in
// each, with splitBefore and splitAfter saying on which sides it continues. The encrypted option
// only sets a flag; the data is written as given.
std::string fileBlock(const RarEntry& entry, std::string_view part, bool splitBefore, bool splitAfter, uint32_t crc)
{
    const std::string name = entry.unicodeName ? rarUnicodeNameField(entry.name) : entry.name;
    uint32_t flags = 0x8000;
    if (entry.unicodeName)
        flags |= 0x0200;
    if (splitBefore)
        flags |= 0x01;
    if (splitAfter)
        flags |= 0x02;
    if (entry.encrypted)
        flags |= 0x04;
    if (entry.folder)
        flags |= 0x00e0;
    std::string header;
    header += static_cast<char>(0x74);
    put16(header, flags);
    // The fixed fields take 32 bytes, counting the 2-byte checksum that block adds, and the name
    // follows them.
    put16(header, static_cast<uint32_t>(32 + name.size()));
    // The first size is that of this part, the second that of the whole file: 250 bytes cut at 100
    // give 100 and 250, then 100 and 250, then 50 and 250.
    put32(header, static_cast<uint32_t>(part.size()));
    put32(header, static_cast<uint32_t>(entry.data.size()));
    header += static_cast<char>(3); // made on Unix
    put32(header, crc);
    put32(header, (44u << 25) | (1u << 21) | (1u << 16)); // 2024-01-01 00:00:00
    header += static_cast<char>(29);
    header += static_cast<char>(0x30); // stored
    put16(header, static_cast<uint32_t>(name.size()));
    put32(header, entry.folder ? 040755 : 0100644);
    header += name;
    return block(header) + std::string(part);
}

}

// Cuts by data bytes only, so a finished volume is larger than volumeSize by its mark and blocks.
// A single file of 250 bytes with a volumeSize of 100 gives three volumes holding 100, 100 and 50
// data bytes.
std::vector<std::string> makeRar4(const std::vector<RarEntry>& entries, size_t volumeSize, bool newNumbering)
{
    // The length is given because the mark ends in a NUL, which a plain C string would lose.
    const std::string mark("Rar!\x1a\x07\x00", 7);
    bool multi = volumeSize > 0;
    std::vector<std::string> volumes;
    std::string current;
    size_t room = volumeSize;
    auto startVolume = [&] {
        uint32_t flags = 0;
        // volumes is still empty only while the first volume is being started, which is how that
        // one gets its extra flag.
        if (multi)
            flags |= 0x0001 | (newNumbering ? 0x0010 : 0) | (volumes.empty() ? 0x0100 : 0);
        current = mark + mainHeader(flags);
        room = volumeSize;
    };
    startVolume();
    for (const RarEntry& entry : entries) {
        std::string_view rest(entry.data);
        bool splitBefore = false;
        // Runs at least once, so folders and empty files also get their block.
        while (true) {
            size_t take = multi ? std::min(rest.size(), room) : rest.size();
            bool splitAfter = take < rest.size();
            std::string_view part = rest.substr(0, take);
            // The last part carries the whole file's CRC, earlier parts their own.
            uint32_t crc = splitAfter ? crcOf(part) : crcOf(entry.data);
            current += fileBlock(entry, part, splitBefore, splitAfter, crc);
            rest.remove_prefix(take);
            room -= take;
            if (!splitAfter)
                break;
            current += endBlock(true);
            volumes.push_back(current);
            startVolume();
            splitBefore = true;
        }
    }
    current += endBlock(false);
    volumes.push_back(current);
    return volumes;
}

// Ten bytes with a pieceSize of 4 become .001 and .002 with 4 bytes each and .003 with 2. Numbers
// wider than width are kept whole, and empty input writes nothing. pieceSize must be above 0, or
// the loop would not advance.
std::vector<fs::path> splitInto(const std::string& bytes, const fs::path& base, size_t pieceSize, size_t width)
{
    std::vector<fs::path> pieces;
    for (size_t offset = 0, number = 1; offset < bytes.size(); offset += pieceSize, ++number) {
        std::string digits = std::to_string(number);
        digits.insert(0, width > digits.size() ? width - digits.size() : 0, '0');
        fs::path piece = base.string() + "." + digits;
        writeFile(piece, bytes.substr(offset, pieceSize));
        pieces.push_back(piece);
    }
    return pieces;
}

// The XOR value is not zero, so the byte always changes, for example 0x00 to 0x5A, and a second
// flip at the same offset restores it.
void flipByte(const fs::path& path, uint64_t offset)
{
    std::string bytes = readFile(path);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5a);
    writeFile(path, bytes);
}

void truncateTo(const fs::path& path, uint64_t size)
{
    fs::resize_file(path, size);
}

// Values start with the decimal mode, type bits included: a 0644 file holding "hi" becomes "33188
// hi", and a 0755 folder becomes "16877". The root itself is not listed, and a missing root gives
// an empty map.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        struct stat status;
        if (lstat(it->path().c_str(), &status) != 0)
            continue;
        // By its own name: a link is never resolved to where it points.
        std::string key = it->path().lexically_relative(root).string();
        std::string value = std::to_string(status.st_mode);
        if (S_ISLNK(status.st_mode))
            value += " -> " + fs::read_symlink(it->path()).string();
        else if (S_ISREG(status.st_mode))
            value += " " + readFile(it->path());
        entries[key] = value;
    }
    return entries;
}

std::map<std::string, std::string> contents(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (auto& [path, value] : snapshot(root)) {
        // Only the first space separates the mode from the rest, as file content may hold spaces
        // too. A folder's value has none, and then the whole value is the mode.
        auto space = value.find_first_of(" ");
        auto mode = std::stoul(value.substr(0, space));
        std::string rest = space == std::string::npos ? std::string {} : value.substr(space + 1);
        if (S_ISDIR(mode))
            entries[path] = "folder";
        else if (S_ISLNK(mode))
            entries[path] = "link " + rest.substr(3);
        else
            entries[path] = "file " + rest;
    }
    return entries;
}

// Needs at least one argument, the program itself. A program ended by a signal also counts as -1,
// and standard input is inherited.
int runProgram(const std::vector<std::string>& arguments, const fs::path& folder)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment { "LC_ALL=C.UTF-8" };
    for (char** variable = environ; *variable; ++variable) {
        if (std::string_view(*variable).rfind("LC_ALL=", 0) != 0)
            environment.emplace_back(*variable);
    }
    // Pointers are taken only after environment is complete, as growing the vector could move the
    // strings they point to.
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A signal may interrupt the wait while the child still runs, so only other errors end it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Extraction extractWithAdaptor(const fs::path& archive, const fs::path& destination, const std::string& password)
{
    Extraction outcome;
    auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(archive.string());
    // An ASSERT cannot be used in a function that returns a value, so a missing adaptor is
    // recorded here and reported as an unsuccessful outcome.
    EXPECT_NE(adaptor, nullptr) << archive;
    if (!adaptor)
        return outcome;
    adaptor->setPassword(password);
    outcome.success = adaptor->decompressCompressVideoArchiveToDestFolderError(destination.string(), &outcome.error);
    // Read whether or not the extraction succeeded, so tests can look at the skipped entries in
    // both cases.
    outcome.skipped = adaptor->skippedEntriesWithReasons();
    return outcome;
}

}
