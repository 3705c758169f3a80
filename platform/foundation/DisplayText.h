#pragma once

// Names that came from outside (file names, archive entries, user text) shown on a
// terminal or in a one-line report. A name may hold a newline that would split the
// report, or an escape sequence the terminal would obey; these helpers make it one
// inert line. Stateless; any thread.

#include <string>
#include <string_view>

namespace tov {

class DisplayText {
public:
    // The name between double quotes, with '"' and '\' escaped by a backslash, the
    // C0 controls and DEL as \n, \r, \t or \xNN, and bytes that are not valid UTF-8
    // as \xNN. Printable UTF-8 (accented, CJK, emoji) is kept as it is.
    static std::string quoted(std::string_view name);
};

} // namespace tov
