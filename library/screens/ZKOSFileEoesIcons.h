#pragma once

// The file-type icons the library's screens show: the pictures behind the names the
// type table (ZKOSFileEoesUtils) gives for a path. Named images are the toolkit's,
// so this lives with the screens and the table below them stays free of it.
// Main thread only.

#include <memory>
#include <string_view>

namespace tov {
class Image;
}

class ZKOSFileEoesIcons {
public:
    // The icon of the path's type (ZKOSFileEoesUtils::fileTypeIconImageNameForFilePath).
    // Null only when the resource is missing.
    static std::shared_ptr<tov::Image> fileTypeCompressVideoIconImageForFilePath(std::string_view path);
    // The chm/txt/epub picture by extension; null for any other file.
    static std::shared_ptr<tov::Image> formatImageForFilePath(std::string_view path);
};
