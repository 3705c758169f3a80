/*
 * Works out names for renaming, zipping and extracting without writing anything to disk. The two
 * splitting helpers at the top decide what counts as an extension, and the other methods build on
 * them, so a change there reaches all three uses. Checks against the disk go through the shared
 * path helpers.
 */
#include "library/screens/ZKFileLibraryEoesNaming.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowercased(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // of non-ASCII names can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}

std::string ZKFileLibraryEoesNaming::extensionOf(const std::string& name)
{
    auto dot = name.rfind('.');
    // A dot in first place starts a hidden name, not an extension: ".profile" gives nothing,
    // "a.tar.gz" gives "gz".
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::string ZKFileLibraryEoesNaming::withoutExtension(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ZKFileLibraryEoesNaming::editableName(const std::string& name, bool isFolder)
{
    return isFolder ? name : withoutExtension(name);
}

std::string ZKFileLibraryEoesNaming::renamedName(const std::string& name, const std::string& typed, bool isFolder)
{
    const std::string extension = isFolder ? std::string() : extensionOf(name);
    // "clip.mp4" with "trip" typed becomes "trip.mp4"; a folder "v1.2" takes the typed text as it
    // is.
    return extension.empty() ? typed : typed + "." + extension;
}

std::optional<std::string> ZKFileLibraryEoesNaming::renameProblem(const std::string& folder, const std::string& typed, const std::string& newName)
{
    if (typed.empty())
        return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("The name can not be null", "The name can not be null");
    if (!ZKFileManagerPaths::isFileNameLegal(typed))
        return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Illegal file name", "Illegal file name");
    // The full new name is looked up, since the typed text lacks the extension.
    if (ZKFileManagerPaths::isFileExists(folder + "/" + newName))
        return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Name already exists", "Name already exists");
    return std::nullopt;
}

ZKFileLibraryEoesNaming::ZipDestination ZKFileLibraryEoesNaming::zipDestination(const std::string& folder, const std::string& typed,
    const std::string& password)
{
    if (!ZKFileManagerPaths::isFileNameLegal(withoutExtension(typed)))
        return { {}, ZipProblem::IllegalName };
    // An empty password means an unprotected archive and skips the rule.
    if (!password.empty() && !ZKFileManagerPaths::isPasswordLegal(password))
        return { {}, ZipProblem::InvalidPassword };
    // "Photos.ZIP" stays as typed, while "a.b" becomes "a.b.zip".
    const std::string name = lowercased(extensionOf(typed)) == "zip" ? typed : typed + ".zip";
    const std::string destination = ZKFileManagerPaths::renameFileNameForDestFilePath(folder + "/" + name);
    if (ZKFileManagerPaths::isFileExists(destination))
        return { {}, ZipProblem::NameExists };
    return { destination, std::nullopt };
}

std::string ZKFileLibraryEoesNaming::extractionFolder(const std::string& folder, const std::string& archiveName)
{
    // The name is made final before it is made unique: "x.tar.gz" loses ".gz" and
    // then ".tar", so the free name is looked for under the name really used.
    std::string name = withoutExtension(archiveName);
    // A plain "x.tar" is already "x" here and loses nothing more.
    if (extensionOf(name) == "tar")
        name = withoutExtension(name);
    return ZKFileManagerPaths::renameFileNameForDestFilePath(folder + "/" + name);
}
