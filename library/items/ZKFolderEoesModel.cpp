/*
 * Makes folder nodes from a path, leaving level and sub-folders to the caller, and prints a
 * subtree as one line of text.
 */
#include "library/items/ZKFolderEoesModel.h"

#include "library/items/ZKOSFileEoesUtils.h"

std::shared_ptr<ZKFolderEoesModel> ZKFolderEoesModel::initWithFullPath(const std::optional<std::string>& fullPath)
{
    if (!fullPath)
        return nullptr;
    auto node = std::shared_ptr<ZKFolderEoesModel>(new ZKFolderEoesModel());
    node->fullPath = *fullPath;
    node->folderName = ZKOSFileEoesUtils::lastPathComponent(*fullPath);
    return node;
}

std::string ZKFolderEoesModel::description() const
{
    std::string children = "(";
    // Recurses, so children must not be null. A leaf prints "()"; two children are joined by one
    // ", ".
    for (size_t i = 0; i < subFolders.size(); ++i)
        children += (i ? ", " : "") + subFolders[i]->description();
    children += ")";
    return "filePath: " + fullPath + ", level:" + std::to_string(level) + ", subFolders:" + children;
}
