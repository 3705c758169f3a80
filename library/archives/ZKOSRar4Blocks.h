#pragma once

// The block headers of a RAR4 volume, read without the data between them: enough to
// tell whether another volume follows and what checksum each file carries. libarchive
// leaves the checksum of stored RAR4 entries unchecked, so the rar reader checks it
// against these. Stateless; any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace ZKOSRar4Blocks {

inline constexpr unsigned kFileBlock = 0x74;
inline constexpr unsigned kEndBlock = 0x7b;
inline constexpr uint32_t kSplitBefore = 0x0001;
inline constexpr uint32_t kSplitAfter = 0x0002;
inline constexpr uint32_t kNextVolume = 0x0001;

struct Block {
    unsigned type { 0 };
    uint32_t flags { 0 };
    // File blocks only: the CRC-32 of the whole file (on its last part).
    uint32_t fileCrc { 0 };
};

// Empty when the file is not RAR4 (RAR5 has another signature).
std::vector<Block> readBlocks(const std::string& path);

// Whether a volume's own blocks say that another follows it: its end block has the
// next-volume flag, or, without an end block, its last file goes on in the next one.
bool volumeContinues(const std::vector<Block>& blocks);

// The CRC-32 of each entry, in the order libarchive lists them (one entry per file
// block that does not continue an earlier part), taken from its last part.
std::vector<uint32_t> entryChecksums(const std::vector<std::string>& volumes);

}
