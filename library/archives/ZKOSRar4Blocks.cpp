/*
 * Walks a RAR4 volume from block header to block header, seeking over the packed data in between.
 * readBlocks turns a file into a list of types, flags and checksums; volumeContinues judges one
 * such list, while entryChecksums reads a whole set of volumes and joins the parts of split files.
 * Nothing is kept between calls, and a file that stops short just ends the list early.
 */
#include "library/archives/ZKOSRar4Blocks.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace ZKOSRar4Blocks {

namespace {

constexpr std::array<unsigned char, 7> kMark { 0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00 };
// Flags of every block: LONG_BLOCK adds a 4-byte data size after the header size; file
// blocks with LARGE add the high half of it at offset 32.
constexpr uint32_t kLongBlock = 0x8000;
constexpr uint32_t kLargeFile = 0x0100;

uint64_t littleEndian(const unsigned char* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

}

std::vector<Block> readBlocks(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::array<unsigned char, kMark.size()> mark {};
    if (!stream.read(reinterpret_cast<char*>(mark.data()), mark.size()) || mark != kMark)
        return {};
    std::vector<Block> blocks;
    uint64_t position = kMark.size();
    while (true) {
        // The longest fixed part read: a file block up to its high data size.
        unsigned char header[40];
        // A short read near the end of the file leaves the fail bit set, and seekg would then
        // refuse to move.
        stream.clear();
        if (!stream.seekg(static_cast<std::streamoff>(position)))
            break;
        stream.read(reinterpret_cast<char*>(header), sizeof header);
        auto got = static_cast<size_t>(stream.gcount());
        if (got < 7)
            break;
        Block block;
        block.type = header[2];
        block.flags = static_cast<uint32_t>(littleEndian(&header[3], 2));
        uint64_t headerSize = littleEndian(&header[5], 2);
        uint64_t dataSize = 0;
        if ((block.flags & kLongBlock) && got >= 11)
            dataSize = littleEndian(&header[7], 4);
        if (block.type == kFileBlock && got >= 32) {
            block.fileCrc = static_cast<uint32_t>(littleEndian(&header[16], 4));
            if ((block.flags & kLargeFile) && got >= 36)
                dataSize |= littleEndian(&header[32], 4) << 32;
        }
        blocks.push_back(block);
        // A size below the 7 fixed bytes cannot lead to a next block; with zero sizes the loop
        // would read this one forever.
        if (block.type == kEndBlock || headerSize < 7)
            break;
        position += headerSize + dataSize;
    }
    return blocks;
}

bool volumeContinues(const std::vector<Block>& blocks)
{
    bool lastFileSplitAfter = false;
    for (auto& block : blocks) {
        if (block.type == kEndBlock)
            return block.flags & kNextVolume;
        if (block.type == kFileBlock)
            lastFileSplitAfter = block.flags & kSplitAfter;
    }
    return lastFileSplitAfter;
}

std::vector<uint32_t> entryChecksums(const std::vector<std::string>& volumes)
{
    std::vector<uint32_t> checksums;
    for (auto& volume : volumes) {
        for (auto& block : readBlocks(volume)) {
            if (block.type != kFileBlock)
                continue;
            // A file split over two volumes gets one slot: its first part adds 0, and its last
            // part, the one without the split-after flag, fills in the checksum. The volumes must
            // therefore come in order.
            if (!(block.flags & kSplitBefore) || checksums.empty())
                checksums.push_back(0);
            if (!(block.flags & kSplitAfter))
                checksums.back() = block.fileCrc;
        }
    }
    return checksums;
}

}
