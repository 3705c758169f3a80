/*
 * Checks, repairs and converts byte strings so that what comes out is valid UTF-8. One helper
 * measures the sequence at a position, and both the validity check and the repair walk the input
 * with it. The iconv conversion runs its result through the same check, and the GB 18030 decoder
 * tries the three in turn: check, convert, repair.
 */
#include "platform/foundation/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace tov {

namespace {

// The length of the valid UTF-8 sequence starting at i, or 0 when it is invalid.
size_t validSequenceLength(std::string_view bytes, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    size_t length;
    // The range allowed for the second byte, narrowed below for four lead bytes. E0 80 80 is
    // refused because 80 is under A0, though 80 would be fine after E1.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the second byte is read: a sequence cut off by the end of the input would
    // otherwise be read past it.
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

bool TextEncoding::isValidUTF8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t length = validSequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string TextEncoding::replacingInvalidUTF8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t length = validSequenceLength(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so valid text after a broken sequence survives: E2 82 41
            // gives two replacement characters and then "A".
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

std::optional<std::string> TextEncoding::toUTF8(std::string_view bytes, const char* fromEncoding)
{
    iconv_t converter = iconv_open("UTF-8", fromEncoding);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // A first guess at the size, 36 bytes for 10 of input; the loop doubles it when iconv reports
    // E2BIG.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t produced = 0;
    bool ok = true;
    while (inLeft > 0) {
        // Worked out again on each pass, since growing the string may move its storage.
        char* outPointer = out.data() + produced;
        size_t outLeft = out.size() - produced;
        size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
        // Updated before the result is looked at, because iconv may have written part of the
        // output before it stopped with E2BIG.
        produced = out.size() - outLeft;
        if (result != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false; // EILSEQ (invalid bytes) or EINVAL (cut short)
        break;
    }
    iconv_close(converter);
    if (!ok)
        return std::nullopt;
    out.resize(produced);
    // A converter that lets something odd through must still never hand out invalid UTF-8.
    if (!isValidUTF8(out))
        return std::nullopt;
    return out;
}

std::string TextEncoding::decodeUTF8OrGB18030(std::string_view bytes)
{
    if (isValidUTF8(bytes))
        return std::string(bytes);
    if (auto decoded = toUTF8(bytes, "GB18030"))
        return *decoded;
    return replacingInvalidUTF8(bytes);
}

} // namespace tov
