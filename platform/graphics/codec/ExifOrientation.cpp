/*
 * Checks the EXIF prefix, reads the byte order, then scans the first TIFF directory for the
 * orientation tag. The reader lambdas do no bounds checks of their own, so offsets are tested
 * before they are used.
 */
#include "platform/graphics/codec/ImageCodecs.h"

#include <cstring>

namespace tov::codec {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr size_t kIfdEntrySize = 12;

} // namespace

int exifOrientationFromApp1(std::span<const uint8_t> payload)
{
    constexpr size_t kHeaderSize = 6; // "Exif\0\0"
    // The extra 8 bytes are the TIFF header: byte order, the number 42 and the directory offset.
    if (payload.size() < kHeaderSize + 8 || std::memcmp(payload.data(), "Exif\0\0", kHeaderSize) != 0)
        return 0;
    // Offsets inside EXIF count from the start of the TIFF header.
    const std::span<const uint8_t> tiff = payload.subspan(kHeaderSize);
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else
        return 0;
    auto u16 = [&](size_t at) -> uint16_t {
        return bigEndian ? static_cast<uint16_t>(tiff[at] << 8 | tiff[at + 1]) : static_cast<uint16_t>(tiff[at + 1] << 8 | tiff[at]);
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return bigEndian ? static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2) : static_cast<uint32_t>(u16(at + 2)) << 16 | u16(at);
    };
    if (u16(2) != 42)
        return 0;
    const uint32_t ifd = u32(4);
    // The size is at least 8 here, so the subtraction cannot wrap; it leaves room for the two-byte
    // entry count.
    if (ifd < 8 || ifd > tiff.size() - 2)
        return 0;
    const size_t count = u16(ifd);
    const size_t first = ifd + 2;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = first + i * kIfdEntrySize;
        // The count comes from the data and may claim more entries than there are bytes.
        if (entry + kIfdEntrySize > tiff.size())
            return 0;
        if (u16(entry) != kOrientationTag)
            continue;
        // A SHORT with a count of 1 sits in the first two bytes of the value field.
        if (u16(entry + 2) != kTypeShort || u32(entry + 4) != 1)
            return 0;
        // In big-endian data the value field 00 06 00 00 reads as 6 this way.
        const int value = u16(entry + 8);
        return value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

} // namespace tov::codec
