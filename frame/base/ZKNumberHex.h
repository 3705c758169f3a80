#pragma once

// The number class's hexadecimal conversions: reading a hexadecimal text into a
// 32-bit value and writing a value as upper-case hexadecimal digits. Stateless; any
// thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace ZKNumberHex {

// The 32-bit value of a hexadecimal text with an optional "0x" or "0X" prefix, digits in
// either case, read as a scan reads it: leading white space skipped, reading stops at
// the first non-digit, 0 when there is no digit, 0xFFFFFFFF when the value is larger.
uint32_t numberWithHex(std::string_view text);

// Upper-case digits without prefix or leading zeros: 255 gives "FF", 0 gives "0".
std::string hexStringValue(uint64_t value);

}
