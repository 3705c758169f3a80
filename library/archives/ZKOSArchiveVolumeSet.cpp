/*
 * Finds the files that make up a split zip, 7z or RAR archive from the path of one of them, and
 * tells whether the last one found really ends the archive. discover() reads the naming scheme off
 * the given name, then probes the disk for volume after volume until a name is missing.
 * checkLastVolume() works on the set that discover() filled and looks into the files themselves,
 * since a missing tail leaves no gap in the numbering. Both rely on volumePath(), which also names
 * volumes that do not exist, for the missing-volume errors.
 */
#include "library/archives/ZKOSArchiveVolumeSet.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSRar4Blocks.h"
#include "platform/foundation/Regex.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// No set is searched past this many volumes.
constexpr uint64_t kMaxVolumes = 10000;
// The end of a zip's central directory lies within its last 22 + 65535 bytes.
constexpr uint64_t kZipEndSearch = 22 + 65535;

// Compiles each pattern on first use. The returned reference outlives the lock because map nodes
// do not move and no entry is ever erased.
const tov::Regex& regexFor(const char* pattern)
{
    // Patterns are fixed, so compiling cannot fail.
    static std::map<std::string, tov::Regex>* cache = new std::map<std::string, tov::Regex>;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto it = cache->find(pattern);
    if (it == cache->end())
        it = cache->emplace(pattern, tov::Regex::create(pattern, { .caseInsensitive = true }).releaseValue()).first;
    return it->second;
}

constexpr const char* kZipVolumePattern = "\\.zip\\.+(\\d{1,4})$";
constexpr const char* k7zVolumePattern = "\\.7z\\.+(\\d{1,4})$";
constexpr const char* kRarPartPattern = "^(.*\\.part)(\\d+)(\\.rar)$";

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing; a link to a regular file counts as a file.
bool existsAsFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error));
}

uint64_t fileSize(const std::string& path)
{
    std::error_code error;
    auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Pads but never cuts: 7 at width 3 gives "007", 1000 at width 3 stays "1000".
std::string padded(uint64_t number, size_t width)
{
    std::string digits = std::to_string(number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// Gives fewer bytes than asked when the file ends early, and none when it cannot be opened, so
// callers must check the size before indexing.
std::vector<unsigned char> readAt(const std::string& path, uint64_t offset, size_t count)
{
    std::ifstream stream(path, std::ios::binary);
    std::vector<unsigned char> bytes(count);
    if (!stream.seekg(static_cast<std::streamoff>(offset)))
        return {};
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(stream.gcount()));
    return bytes;
}

// Starts from the last byte, the most significant one: 34 12 (hex) gives 0x1234. More than 8 bytes
// would not fit the result.
uint64_t littleEndian(const unsigned char* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

}

bool ZKOSArchiveVolumeSet::isMultiVolumeZipName(const std::string& fileName)
{
    return regexFor(kZipVolumePattern).matches(fileName);
}

bool ZKOSArchiveVolumeSet::isMultiVolume7zName(const std::string& fileName)
{
    return regexFor(k7zVolumePattern).matches(fileName);
}

// The index counts from 0 whatever number the first volume bears. With prefix "a.zip.", width 3
// and first number 1, index 1 gives "a.zip.002". In the old RAR scheme index 0 is "x.rar" and
// index 1 is "x.r00". An index equal to the count of volumes found names the next one expected.
std::string ZKOSArchiveVolumeSet::volumePath(size_t index) const
{
    switch (m_naming) {
    case Naming::Single:
        return m_paths.empty() ? std::string {} : m_paths.front();
    case Naming::Numbered:
        return m_folder + m_prefix + padded(m_firstNumber + index, m_width) + m_suffix;
    case Naming::RarOld:
        if (index == 0)
            return m_folder + m_prefix + m_suffix;
        return m_folder + m_prefix + "." + m_oldRarLetter + padded(index - 1, 2);
    }
    return {};
}

tov::ErrorOr<ZKOSArchiveVolumeSet> ZKOSArchiveVolumeSet::discover(const std::string& path, Format format, const std::string& errorDomain)
{
    ZKOSArchiveVolumeSet set;
    set.m_format = format;
    fs::path given(path);
    std::string name = given.filename().string();
    set.m_folder = given.has_parent_path() ? given.parent_path().string() + "/" : std::string {};

    std::optional<uint64_t> givenNumber;
    if (format == Format::Zip || format == Format::SevenZip) {
        auto digits = regexFor(format == Format::Zip ? kZipVolumePattern : k7zVolumePattern).firstMatchGroup(name, 1);
        if (digits) {
            set.m_naming = Naming::Numbered;
            // The prefix keeps the dot: "a.zip.003" splits into "a.zip." and 3 digits.
            set.m_prefix = name.substr(0, name.size() - digits->size());
            set.m_width = digits->size();
            givenNumber = std::stoull(*digits);
        }
    } else if (format == Format::Rar) {
        if (auto parts = regexFor(kRarPartPattern).firstMatch(name)) {
            set.m_naming = Naming::Numbered;
            set.m_prefix = (*parts)[1];
            set.m_width = (*parts)[2].size();
            set.m_suffix = (*parts)[3];
            givenNumber = std::stoull((*parts)[2]);
        } else if (given.has_extension()) {
            std::string extension = given.extension().string();
            if (ZKFileManagerPaths::lowercased(extension) == ".rar") {
                set.m_prefix = given.stem().string();
                set.m_suffix = extension;
                set.m_oldRarLetter = extension[1] == 'R' ? 'R' : 'r';
                // Set before the probe because volumePath() chooses by naming; without an "x.r00"
                // beside it the file is treated as a single archive.
                set.m_naming = Naming::RarOld;
                if (!existsAsFile(set.volumePath(1)))
                    set.m_naming = Naming::Single;
            }
        }
    }

    if (set.m_naming == Naming::Single) {
        set.m_paths = { path };
        return set;
    }
    // Numbering starts at 0 only when volume 0 itself was given; any higher number makes the
    // search start at 1.
    if (givenNumber)
        set.m_firstNumber = std::min<uint64_t>(*givenNumber, 1);
    // Stops at the first gap, so volumes after it are not taken into the set.
    for (uint64_t index = 0; index < kMaxVolumes; ++index) {
        std::string candidate = set.volumePath(index);
        if (!existsAsFile(candidate))
            break;
        set.m_paths.push_back(candidate);
    }
    if (set.m_paths.empty())
        return ZKOSArchiveErrors::missingVolume(errorDomain, fs::path(set.volumePath(0)).filename().string());
    // The given volume may lie beyond a gap. Opening "a.zip.003" with only "a.zip.001" found gives
    // 3 >= 1 + 1, and the error names "a.zip.002".
    if (givenNumber && *givenNumber >= set.m_firstNumber + set.m_paths.size())
        return ZKOSArchiveErrors::missingVolume(errorDomain, fs::path(set.volumePath(set.m_paths.size())).filename().string());
    return set;
}

tov::ErrorOr<void> ZKOSArchiveVolumeSet::checkLastVolume(const std::string& errorDomain) const
{
    auto missingNext = [&] {
        return ZKOSArchiveErrors::missingVolume(errorDomain, fs::path(volumePath(m_paths.size())).filename().string());
    };
    uint64_t total = 0;
    for (auto& volume : m_paths)
        total += fileSize(volume);

    switch (m_format) {
    case Format::SevenZip: {
        if (!isMultiVolume())
            return {};
        // The start header gives where the archive's own header ends.
        auto start = readAt(m_paths.front(), 0, 32);
        static constexpr std::array<unsigned char, 6> kSignature { '7', 'z', 0xbc, 0xaf, 0x27, 0x1c };
        // Without a full, recognised start header nothing can be said about the length, so no
        // volume is reported missing.
        if (start.size() < 32 || !std::equal(kSignature.begin(), kSignature.end(), start.begin()))
            return {};
        uint64_t nextHeaderOffset = littleEndian(&start[12], 8);
        uint64_t nextHeaderSize = littleEndian(&start[20], 8);
        // Each value is held against the total first, so the sum cannot wrap around. With 1000
        // bytes in all, offset 900 and size 100 pass singly, but 32 + 900 + 100 = 1032 shows that
        // a volume is missing.
        if (nextHeaderOffset > total || nextHeaderSize > total || 32 + nextHeaderOffset + nextHeaderSize > total)
            return missingNext();
        return {};
    }
    case Format::Zip: {
        if (!isMultiVolume())
            return {};
        const std::string& last = m_paths.back();
        uint64_t size = fileSize(last);
        // Never more than the file holds, so the offset below cannot fall under zero.
        uint64_t searched = std::min(size, kZipEndSearch);
        auto tail = readAt(last, size - searched, static_cast<size_t>(searched));
        // Runs backwards over the position just past the four signature bytes; a tail shorter than
        // four bytes skips the loop and counts as a missing volume.
        for (size_t i = tail.size(); i >= 4; --i) {
            if (tail[i - 4] == 'P' && tail[i - 3] == 'K' && tail[i - 2] == 5 && tail[i - 1] == 6)
                return {};
        }
        return missingNext();
    }
    case Format::Rar:
        if (ZKOSRar4Blocks::volumeContinues(ZKOSRar4Blocks::readBlocks(m_paths.back()))) {
            if (m_naming == Naming::Single) {
                // A lone "x.partN.rar" is Numbered already; a lone "x.rar" continues in
                // "x.r00".
                ZKOSArchiveVolumeSet next = *this;
                // Under Single naming volumePath() ignores its index and would name the file at
                // hand as missing, so a copy is switched to the old scheme and this set stays
                // unchanged.
                next.m_naming = Naming::RarOld;
                fs::path given(m_paths.front());
                next.m_folder = given.has_parent_path() ? given.parent_path().string() + "/" : std::string {};
                next.m_prefix = given.stem().string();
                next.m_suffix = given.extension().string();
                next.m_oldRarLetter = next.m_suffix.size() > 1 && next.m_suffix[1] == 'R' ? 'R' : 'r';
                return ZKOSArchiveErrors::missingVolume(errorDomain, fs::path(next.volumePath(1)).filename().string());
            }
            return missingNext();
        }
        return {};
    case Format::Other:
        return {};
    }
    return {};
}

// A path that cannot be examined adds nothing to the sum and raises no error.
uint64_t ZKOSArchiveVolumeSet::sizeOf(const std::vector<std::string>& paths)
{
    uint64_t total = 0;
    for (auto& path : paths) {
        struct stat status;
        if (::stat(path.c_str(), &status) == 0)
            total += static_cast<uint64_t>(status.st_size);
    }
    return total;
}
