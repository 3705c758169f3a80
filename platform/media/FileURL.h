#pragma once

// File URLs as the media layer takes them: a "file://" URL (percent-escapes
// decoded) or a plain absolute or relative path.

#include <string>

namespace tov {

// The file system path of url; url itself when it is not a file:// URL.
std::string filePathFromURL(const std::string& url);

} // namespace tov
