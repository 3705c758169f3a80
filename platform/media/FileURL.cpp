/*
 * Strips the file scheme and an optional localhost, then decodes percent-escapes in one pass.
 * Input without the scheme comes back unchanged, escapes included.
 */
#include "platform/media/FileURL.h"

#include <cctype>

namespace tov {

std::string filePathFromURL(const std::string& url)
{
    static const std::string kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0)
        return url;
    std::string rest = url.substr(kScheme.size());
    // "file://localhost/x" and "file:///x" both name /x.
    if (rest.compare(0, 9, "localhost") == 0)
        rest = rest.substr(9);
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits are checked first because stoi throws on non-hex text; a malformed escape
        // such as "%zz" is copied literally, while "a%20b" becomes "a b".
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(uint8_t(rest[i + 1])) && std::isxdigit(uint8_t(rest[i + 2]))) {
            path += char(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

} // namespace tov
