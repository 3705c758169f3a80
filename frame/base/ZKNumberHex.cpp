/*
 * Reading builds the value from the leftmost digit and saturates at 32 bits; writing takes digits
 * from the right and reverses them.
 */
#include "frame/base/ZKNumberHex.h"

#include <limits>

namespace ZKNumberHex {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

uint32_t numberWithHex(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    uint64_t value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Checked after each digit, so value never exceeds 32 bits before the next multiplication
        // and cannot overflow 64; "100000000" returns here at its ninth digit.
        if (value > std::numeric_limits<uint32_t>::max())
            return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}

std::string hexStringValue(uint64_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string reversed;
    // The body runs once even for 0, which gives "0"; 26 pushes "A", then "1", and reads "1A"
    // reversed.
    do {
        reversed.push_back(kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return std::string(reversed.rbegin(), reversed.rend());
}

}
