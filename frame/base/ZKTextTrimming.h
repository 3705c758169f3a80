#pragma once

// Trimming of white space and line breaks at both ends of UTF-8 text, as the app's
// blank-text and colour-text checks need it: ASCII spaces, tabs and line breaks plus
// the Unicode space separators (no-break space, the en/em spaces, the ideographic
// space) and the line and paragraph separators. Stateless; any thread.

#include <string>
#include <string_view>

namespace ZKTextTrimming {

std::string_view trimWhitespaceAndNewlines(std::string_view text);

}
