#pragma once

// One node of the library's folder tree, which the move-to chooser shows: a folder's
// full path, its depth below Documents (0 for Documents itself) and its sub-folders
// in listing order. Built by the library service on the main thread; a plain tree of
// shared nodes, parents holding their children.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKFolderEoesModel {
public:
    // Null for no path; the folder is not checked for existence.
    static std::shared_ptr<ZKFolderEoesModel> initWithFullPath(const std::optional<std::string>& fullPath);

    std::string fullPath;
    int64_t level { 0 };
    std::string folderName;
    std::vector<std::shared_ptr<ZKFolderEoesModel>> subFolders;

    // "filePath: <path>, level:<level>, subFolders:(<child descriptions>)".
    std::string description() const;

private:
    ZKFolderEoesModel() = default;
};
