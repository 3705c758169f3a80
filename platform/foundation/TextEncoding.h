#pragma once

// Text encodings at the edges of the program: checking that bytes are UTF-8 and
// decoding names that may come in the Chinese national encoding (GB 18030), as
// archive entry names and old file systems do. Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace tov {

class TextEncoding {
public:
    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    static bool isValidUTF8(std::string_view bytes);

    // The bytes as UTF-8 text: as they are when valid UTF-8; else decoded as GB 18030
    // when that succeeds; else UTF-8 with each invalid sequence replaced by U+FFFD.
    // Never fails and never returns invalid UTF-8.
    static std::string decodeUTF8OrGB18030(std::string_view bytes);

    // Converts from an iconv encoding name ("GB18030", "UTF-16" with its byte-order
    // mark...) to UTF-8; nullopt when the bytes are not valid in that encoding.
    static std::optional<std::string> toUTF8(std::string_view bytes, const char* fromEncoding);

    // UTF-8 with every invalid sequence replaced by U+FFFD.
    static std::string replacingInvalidUTF8(std::string_view bytes);
};

} // namespace tov
