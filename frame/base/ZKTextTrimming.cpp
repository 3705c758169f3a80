#include "frame/base/ZKTextTrimming.h"

#include <array>

namespace ZKTextTrimming {

namespace {

// Multi-byte UTF-8 encodings of the Unicode white space and line-break characters.
constexpr std::array<std::string_view, 17> kUnicodeSpaces = {
    "\xC2\x85", // next line
    "\xC2\xA0", // no-break space
    "\xE1\x9A\x80", // ogham space mark
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", // en quad .. hair space
    "\xE2\x80\xA8", // line separator
    "\xE2\x80\xA9", // paragraph separator
    "\xE3\x80\x80", // ideographic space
};

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Length of the white space at the front of text, 0 if none.
size_t leadingSpaceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    if (isAsciiSpace(text.front()))
        return 1;
    for (auto space : kUnicodeSpaces) {
        if (text.starts_with(space))
            return space.size();
    }
    return 0;
}

size_t trailingSpaceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    if (isAsciiSpace(text.back()))
        return 1;
    for (auto space : kUnicodeSpaces) {
        if (text.ends_with(space))
            return space.size();
    }
    return 0;
}

}

std::string_view trimWhitespaceAndNewlines(std::string_view text)
{
    while (size_t n = leadingSpaceLength(text))
        text.remove_prefix(n);
    while (size_t n = trailingSpaceLength(text))
        text.remove_suffix(n);
    return text;
}

}
