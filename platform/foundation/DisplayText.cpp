/*
 * Walks a name byte by byte into a quoted copy, escaping or copying ASCII bytes singly and taking
 * bytes from 0x80 up as whole UTF-8 sequences, kept when valid and hex-escaped when not.
 */
#include "platform/foundation/DisplayText.h"

#include "platform/foundation/TextEncoding.h"

#include <cstdio>

namespace tov {

namespace {

void appendHexEscape(std::string& out, unsigned char byte)
{
    // Room for four characters, such as \x1B, and the terminating NUL.
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

// Length of the valid UTF-8 sequence that starts at `at`, or 0 when it is not one.
size_t validSequenceLength(std::string_view text, size_t at)
{
    auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0xC0 ? 0 : lead < 0xE0 ? 2
        : lead < 0xF0                             ? 3
        : lead < 0xF8                             ? 4
                                                  : 0;
    // The length is tested first because substr would silently shorten a sequence cut off at the
    // end of the text.
    if (length == 0 || at + length > text.size())
        return 0;
    // The lead byte gives only the length and proves nothing about the bytes after it.
    return TextEncoding::isValidUTF8(text.substr(at, length)) ? length : 0;
}

} // namespace

std::string DisplayText::quoted(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (size_t i = 0; i < name.size();) {
        auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80) {
            if (size_t length = validSequenceLength(name, i)) {
                out.append(name.substr(i, length));
                i += length;
            } else {
                // Only this one byte is given up and the scan resumes at the next, so C3 41
                // becomes \xC3 followed by A.
                appendHexEscape(out, byte);
                ++i;
            }
            continue;
        }
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F)
                appendHexEscape(out, byte);
            else
                out += static_cast<char>(byte);
        }
        ++i;
    }
    out += '"';
    return out;
}

} // namespace tov
