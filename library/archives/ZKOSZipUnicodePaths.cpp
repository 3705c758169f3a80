/*
 * Finds the UTF-8 names that some zip tools store in an extra field beside a name in another
 * encoding. read treats the volumes as one run of bytes, finds the central directory from the end,
 * and maps each stored name to its Unicode one, trying the entry's local header when the directory
 * has none. nameFor then uses that map to choose a name for display or extraction. Any structure
 * that cannot be read only means fewer names, not an error.
 */
#include "library/archives/ZKOSZipUnicodePaths.h"

#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace ZKOSZipUnicodePaths {

namespace {

// The end record is at most this far from the end: 22 bytes and a 65,535-byte comment.
constexpr uint64_t kEndSearch = 22 + 65535;
// A central directory larger than this is not read for names (100,000 entries of long
// names fit well within it).
constexpr uint64_t kMaxDirectory = 64ull << 20;
constexpr uint16_t kUnicodePathField = 0x7075;
constexpr uint16_t kZip64Field = 0x0001;

// Presents the descriptors, in the order given, as one continuous file. It neither closes them nor
// moves their file positions, since it reads with pread.
class Volumes {
public:
    explicit Volumes(const std::vector<int>& fds)
    {
        for (int fd : fds) {
            struct stat status;
            // Anything but a regular file counts as empty, so no offset ever falls in it.
            uint64_t size = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
            m_parts.push_back({ fd, m_size, size });
            m_size += size;
        }
    }

    uint64_t size() const { return m_size; }

    bool readAt(uint64_t offset, void* out, size_t count) const
    {
        auto* bytes = static_cast<char*>(out);
        while (count > 0) {
            auto part = std::find_if(m_parts.begin(), m_parts.end(), [&](const Part& p) { return offset >= p.start && offset < p.start + p.size; });
            if (part == m_parts.end())
                return false;
            // A read may cross volumes. With parts of 100 and 50 bytes, 20 bytes at offset 90 come
            // as 10 from the end of the first and 10 from the start of the second.
            size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, part->start + part->size - offset));
            ssize_t got = ::pread(part->fd, bytes, wanted, static_cast<off_t>(offset - part->start));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file is now shorter than fstat said; going on would loop forever.
            if (got <= 0)
                return false;
            bytes += got;
            offset += static_cast<uint64_t>(got);
            count -= static_cast<size_t>(got);
        }
        return true;
    }

    std::optional<std::string> read(uint64_t offset, size_t count) const
    {
        std::string bytes(count, '\0');
        if (!readAt(offset, bytes.data(), count))
            return std::nullopt;
        return bytes;
    }

private:
    struct Part {
        int fd;
        uint64_t start;
        uint64_t size;
    };
    std::vector<Part> m_parts;
    uint64_t m_size { 0 };
};

uint16_t get16(std::string_view bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t get32(std::string_view bytes, size_t at)
{
    return static_cast<uint32_t>(get16(bytes, at)) | static_cast<uint32_t>(get16(bytes, at + 2)) << 16;
}

uint64_t get64(std::string_view bytes, size_t at)
{
    return static_cast<uint64_t>(get32(bytes, at)) | static_cast<uint64_t>(get32(bytes, at + 4)) << 32;
}

// The data of the first field with this id in an extra block.
std::optional<std::string_view> field(std::string_view extra, uint16_t id)
{
    // Each field is a 2-byte id, a 2-byte length and its data. A length that runs past the block
    // ends the search, as no later field can be located.
    for (size_t at = 0; at + 4 <= extra.size();) {
        uint16_t fieldId = get16(extra, at);
        uint16_t length = get16(extra, at + 2);
        if (at + 4 + length > extra.size())
            return std::nullopt;
        if (fieldId == id)
            return extra.substr(at + 4, length);
        at += 4 + length;
    }
    return std::nullopt;
}

std::optional<std::string> unicodeName(std::optional<std::string_view> data, std::string_view storedName)
{
    // The data is a version byte, which must be 1, the CRC-32 of the stored name, and the UTF-8
    // name from byte 5 on.
    if (!data || data->size() < 5 || static_cast<unsigned char>((*data)[0]) != 1)
        return std::nullopt;
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(storedName.data()), static_cast<uInt>(storedName.size())));
    std::string_view name = data->substr(5);
    // A different checksum means that the field was written for another name, for instance before
    // a tool renamed the entry without updating it.
    if (get32(*data, 1) != crc || name.empty() || !tov::TextEncoding::isValidUTF8(name))
        return std::nullopt;
    return std::string(name);
}

struct Directory {
    uint64_t offset { 0 };
    uint64_t size { 0 };
    uint64_t count { 0 };
    // Bytes before the archive that its offsets do not count.
    uint64_t shift { 0 };
};

// Works back from the end record to the directory. If that record starts at 1,500 and the
// directory takes 300 bytes, the directory begins at 1,200; with a recorded offset of 1,000, shift
// becomes 200.
std::optional<Directory> findDirectory(const Volumes& volumes)
{
    uint64_t tailSize = std::min(volumes.size(), kEndSearch);
    if (tailSize < 22)
        return std::nullopt;
    uint64_t tailStart = volumes.size() - tailSize;
    auto tail = volumes.read(tailStart, static_cast<size_t>(tailSize));
    if (!tail)
        return std::nullopt;
    // The last match is taken, because the end record follows all entries and their data may hold
    // the same four bytes.
    auto end = tail->rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > tail->size())
        return std::nullopt;
    Directory directory { get32(*tail, end + 16), get32(*tail, end + 12), get16(*tail, end + 10) };
    uint64_t endRecord = tailStart + end;
    // A field filled with ones means that its real value is in the Zip64 record.
    bool zip64 = directory.offset == 0xFFFFFFFF || directory.size == 0xFFFFFFFF || directory.count == 0xFFFF;
    // The Zip64 locator is 20 bytes long and sits right before the end record; at its byte 8 it
    // holds the offset of the Zip64 record.
    if (zip64 && end >= 20 && std::string_view(*tail).substr(end - 20, 4) == std::string_view("PK\x06\x07", 4)) {
        uint64_t recordOffset = get64(*tail, end - 20 + 8);
        auto record = volumes.read(recordOffset, 56);
        if (!record || std::string_view(*record).substr(0, 4) != std::string_view("PK\x06\x06", 4))
            return std::nullopt;
        directory = { get64(*record, 48), get64(*record, 40), get64(*record, 32) };
        endRecord = recordOffset;
    }
    // The directory ends where the end records begin; a stub before the archive shows
    // as the difference from where its offset says it starts.
    if (endRecord >= directory.size && endRecord - directory.size > directory.offset)
        directory.shift = endRecord - directory.size - directory.offset;
    return directory;
}

// The local header's offset from the central entry, through its Zip64 field when the
// 32-bit one is saturated.
uint64_t localOffset(std::string_view entry, std::string_view extra)
{
    uint64_t offset = get32(entry, 42);
    if (offset != 0xFFFFFFFF)
        return offset;
    auto zip64 = field(extra, kZip64Field);
    if (!zip64)
        return offset;
    // The Zip64 field holds only the values that are saturated in the entry, in the order size,
    // compressed size, offset. With both sizes saturated the offset is at byte 16; with neither it
    // is at byte 0.
    size_t at = 0;
    if (get32(entry, 24) == 0xFFFFFFFF)
        at += 8;
    if (get32(entry, 20) == 0xFFFFFFFF)
        at += 8;
    return at + 8 <= zip64->size() ? get64(*zip64, at) : offset;
}

std::optional<std::string> fromLocalHeader(const Volumes& volumes, uint64_t offset, std::string_view storedName)
{
    auto header = volumes.read(offset, 30);
    if (!header || std::string_view(*header).substr(0, 4) != std::string_view("PK\x03\x04", 4))
        return std::nullopt;
    // The local header has its own lengths, and its extra block can differ from the one in the
    // central directory, so the entry's lengths cannot be used here.
    uint16_t nameLength = get16(*header, 26);
    uint16_t extraLength = get16(*header, 28);
    auto extra = volumes.read(offset + 30 + nameLength, extraLength);
    if (!extra)
        return std::nullopt;
    return unicodeName(field(*extra, kUnicodePathField), storedName);
}

}

std::map<std::string, std::string> read(const std::vector<int>& fds)
{
    Volumes volumes(fds);
    auto directory = findDirectory(volumes);
    if (!directory || directory->size > kMaxDirectory)
        return {};
    // Recorded offsets do not count the bytes before the archive, so shift is added here and for
    // the local headers.
    auto bytes = volumes.read(directory->offset + directory->shift, static_cast<size_t>(directory->size));
    if (!bytes)
        return {};
    std::string_view all(*bytes);
    std::map<std::string, std::string> names;
    // Stops at the first place without an entry signature and keeps the names found so far.
    for (size_t at = 0; at + 46 <= all.size() && all.substr(at, 4) == std::string_view("PK\x01\x02", 4);) {
        std::string_view entry = all.substr(at);
        size_t nameLength = get16(entry, 28);
        size_t extraLength = get16(entry, 30);
        size_t commentLength = get16(entry, 32);
        if (46 + nameLength + extraLength > entry.size())
            break;
        std::string_view storedName = entry.substr(46, nameLength);
        std::string_view extra = entry.substr(46 + nameLength, extraLength);
        auto name = unicodeName(field(extra, kUnicodePathField), storedName);
        // The local header is the second choice, as it costs extra reads for each entry.
        if (!name)
            name = fromLocalHeader(volumes, localOffset(entry, extra) + directory->shift, storedName);
        // When two entries have the same stored name, emplace keeps the first one's Unicode name.
        if (name)
            names.emplace(storedName, std::move(*name));
        // An entry with a 9-byte name, 20 extra bytes and no comment takes 46 + 9 + 20 = 75 bytes.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return names;
}

std::map<std::string, std::string> readPaths(const std::vector<std::string>& paths)
{
    std::vector<int> fds;
    for (auto& path : paths) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            fds.push_back(fd);
    }
    std::map<std::string, std::string> names;
    // One volume that does not open leaves the map empty: without it, the offsets of all later
    // volumes would be wrong.
    if (fds.size() == paths.size())
        names = read(fds);
    for (int fd : fds)
        ::close(fd);
    return names;
}

std::string nameFor(const std::string& stored, const std::map<std::string, std::string>& names)
{
    // A stored name that is already valid UTF-8 wins even over an entry in the map. The map is
    // searched by the raw stored bytes, and decoding is the last resort.
    if (tov::TextEncoding::isValidUTF8(stored))
        return stored;
    auto it = names.find(stored);
    return it != names.end() ? it->second : tov::TextEncoding::decodeUTF8OrGB18030(stored);
}

}
