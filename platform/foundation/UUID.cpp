/*
 * Makes random UUIDs and converts them to and from their 36-character text. Parsing and printing
 * place the hyphens at the same points, so a printed UUID parses back to an equal one.
 */
#include "platform/foundation/UUID.h"

#include <cstdlib>
#include <openssl/rand.h>

namespace tov {

UUID UUID::create()
{
    UUID uuid;
    // RAND_bytes fails only when the system cannot seed its generator at all.
    if (RAND_bytes(uuid.m_bytes.data(), static_cast<int>(uuid.m_bytes.size())) != 1)
        std::abort();
    // Keeps the low four bits and forces the high ones: AB becomes 4B. The next line forces only
    // the top two bits, so FF becomes BF.
    uuid.m_bytes[6] = static_cast<uint8_t>((uuid.m_bytes[6] & 0x0F) | 0x40); // version 4
    uuid.m_bytes[8] = static_cast<uint8_t>((uuid.m_bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    UUID uuid;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i++] != '-')
                return std::nullopt;
            continue;
        }
        int value = 0;
        // Reads one byte as two digits, "1F" giving 1 * 16 + 15 = 31. The groups between hyphens
        // have even lengths, so a pair does not straddle a hyphen or run past the end, and exactly
        // 16 bytes are filled.
        for (int k = 0; k < 2; ++k, ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'       ? c - 'a' + 10
                : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                             : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        uuid.m_bytes[byte++] = static_cast<uint8_t>(value);
    }
    return uuid;
}

std::string UUID::uuidString() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kDigits[m_bytes[i] >> 4];
        out += kDigits[m_bytes[i] & 0xF];
    }
    return out;
}

} // namespace tov
