/*
 * Picks the name an export gets from its source, then places it in Documents under a name made
 * unique.
 */
#include "editing/screens/ZKEditEserOutputPath.h"

#include "frame/base/ZKFileManagerPaths.h"

namespace ZKEditEserOutputPath {

std::string outputFileName(const std::string& sourceFileName)
{
    // "clips/a.mov" gives "a.mov" and a name without a slash stays whole; "clips/" leaves nothing
    // and takes the fallback.
    const auto slash = sourceFileName.find_last_of('/');
    std::string name = slash == std::string::npos ? sourceFileName : sourceFileName.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return kFallbackFileName;
    return name;
}

std::string destFilePathForSourceFileName(const std::string& sourceFileName)
{
    return ZKFileManagerPaths::renameFileNameForDestFilePath(ZKFileManagerPaths::pathInDocuments(outputFileName(sourceFileName)));
}

}
