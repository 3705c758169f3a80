/*
 * Builds and compares sandbox paths, lists folders, and renames, moves or deletes what is in them.
 * Comparisons work on lexically normalised text, so they neither resolve symbolic links nor need
 * the file to exist. Renames and moves refuse a target that is already there. Folder moves first
 * try a plain rename and, across file systems, create the target and move the entries one by one,
 * removing the target again if that fails. Failures come back as false, zero, an empty list or no
 * value.
 */
#include "frame/base/ZKFileManagerPaths.h"

#include "frame/base/ZKFileMove.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <filesystem>
#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace ZKFileManagerPaths {

namespace {

// Lexically normal, without a trailing separator (except for "/" itself).
std::string normalised(std::string_view path)
{
    // "a/./b//../c/" becomes "a/c". The trailing separator has to go because isSameOrBelow and the
    // equality tests compare plain text.
    std::string result = fs::path(path).lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// Expects both paths normalised. The separator after the prefix keeps "/data/app2" from counting
// as below "/data/app"; the root is handled first because its own text already ends in that
// separator.
bool isSameOrBelow(const std::string& path, const std::string& base)
{
    if (base == "/")
        return !path.empty() && path.front() == '/';
    return path == base || (path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/');
}

std::string homePath()
{
    return normalised(tov::Sandbox::current()->appHome().string());
}

std::string appendComponent(const fs::path& folder, std::string_view relative)
{
    // Joining an absolute path would replace the folder altogether, so leading separators go
    // first: "/a.pdf" is placed inside the folder like "a.pdf".
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    if (relative.empty())
        return folder.string();
    return (folder / fs::path(relative)).string();
}

bool existsNoFollow(const fs::path& path)
{
    // The link itself is examined, so a symbolic link whose target is gone still occupies its
    // name.
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isSingleName(std::string_view name)
{
    // A separator or ".." would carry the renamed item into another folder, and a null character
    // would cut the path short in the system call.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// Sorted because directory iteration promises no order. After an error the names read so far are
// still returned, and the caller decides whether to use them.
std::vector<fs::path> sortedEntries(const fs::path& folder, std::error_code& error)
{
    std::vector<fs::path> names;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Pre-order walk: each entry as prefix/relative-path, folders before their content.
void collectSubpaths(const fs::path& folder, const fs::path& relative, const std::string& prefix,
    std::vector<std::string>& out)
{
    std::error_code error;
    for (auto& name : sortedEntries(folder / relative, error)) {
        fs::path entry = relative / name;
        out.push_back(prefix + entry.string());
        std::error_code statError;
        // Links are not followed, so a link to a folder is listed but not entered and a cycle of
        // links cannot make the walk endless.
        if (fs::is_directory(fs::symlink_status(folder / entry, statError)))
            collectSubpaths(folder, entry, prefix, out);
    }
}

std::vector<std::string> subpathsBelow(const fs::path& base, std::string_view folder)
{
    std::string prefix = appendComponent(base, folder);
    std::vector<std::string> result;
    collectSubpaths(prefix, {}, prefix + "/", result);
    return result;
}

}

std::string pathInDocuments(std::string_view relative)
{
    return appendComponent(tov::Sandbox::current()->documentsDirectory(), relative);
}

std::string pathInLibrary(std::string_view relative)
{
    return appendComponent(tov::Sandbox::current()->libraryDirectory(), relative);
}

std::string pathInLibraryCaches(std::string_view relative)
{
    return appendComponent(tov::Sandbox::current()->cachesDirectory(), relative);
}

std::optional<std::string> relatedFilePathForFullFilePath(std::string_view fullPath)
{
    if (fullPath.empty())
        return std::nullopt;
    std::string home = homePath();
    std::string path = normalised(fullPath);
    // With home "/data/app", "/data/app/Documents/a.pdf" gives "/Documents/a.pdf". The home folder
    // itself and paths outside it come back as given.
    if (path.size() > home.size() && isSameOrBelow(path, home))
        return path.substr(home.size());
    return std::string(fullPath);
}

std::optional<std::string> fullPathForRelatedFilePath(std::string_view path)
{
    if (path.empty())
        return std::nullopt;
    std::string home = homePath();
    if (isSameOrBelow(normalised(path), home))
        return std::string(path);
    // The leading separator left by relatedFilePathForFullFilePath is dropped here, so its results
    // can be turned back. Normalising before the second test makes a path that climbs out with
    // ".." give no value.
    std::string full = normalised(appendComponent(home, path));
    if (!isSameOrBelow(full, home))
        return std::nullopt;
    return full;
}

bool isInAppHomePath(std::string_view path)
{
    return !path.empty() && isSameOrBelow(normalised(path), homePath());
}

bool isInInboxPath(std::string_view path)
{
    if (path.empty())
        return false;
    bool afterDocuments = false;
    // Whole components are compared and Inbox must follow Documents directly: "/Documents/Inbox/a"
    // matches, "/Documents/x/Inbox/a" does not.
    for (auto& component : fs::path(normalised(path))) {
        if (afterDocuments && component == "Inbox")
            return true;
        afterDocuments = component == "Documents";
    }
    return false;
}

bool isDocumentPath(std::string_view path)
{
    // True for the Documents folder itself, not for anything inside it.
    return !path.empty() && normalised(path) == normalised(tov::Sandbox::current()->documentsDirectory().string());
}

uint64_t freeDiskSpaceInBytes()
{
    // The device setting stands for a phone's nearly full disk.
    auto settings = tov::DeviceSettings::current();
    if (settings->value(kFreeDiskBytesSetting)) {
        double bytes = settings->number(kFreeDiskBytesSetting, 0);
        // Written as a negation so that NaN also gives 0; converting NaN or a negative number to
        // an unsigned integer is undefined.
        if (!(bytes > 0))
            return 0;
        // 2^64: anything beyond does not fit the count.
        return bytes >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(bytes);
    }
    struct statvfs info;
    if (::statvfs(tov::Sandbox::current()->appHome().c_str(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

bool isFileNameLegal(std::string_view name)
{
    // The explicit length 3 keeps the null character in the set. Every dot is refused, so the name
    // is meant without an extension: "a.pdf" is not legal.
    return !name.empty() && name.find_first_of(std::string_view("/.\0", 3)) == std::string_view::npos;
}

bool isPasswordLegal(std::string_view password)
{
    return !password.empty()
        && std::all_of(password.begin(), password.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool judgeTextFieldInputCStringASCII(int character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
        || (character >= '0' && character <= '9');
}

std::vector<std::string> subpathsInDocuments(std::string_view folder)
{
    return subpathsBelow(tov::Sandbox::current()->documentsDirectory(), folder);
}

std::vector<std::string> subpathsInLibrary(std::string_view folder)
{
    return subpathsBelow(tov::Sandbox::current()->libraryDirectory(), folder);
}

std::vector<std::string> subPathsInDirectory(std::string_view folder)
{
    std::vector<std::string> result;
    collectSubpaths(fs::path(folder), {}, std::string(folder) + "/", result);
    return result;
}

std::vector<std::string> contentsFullPathOfDirectoryAtPath(std::string_view folder)
{
    std::error_code error;
    auto names = sortedEntries(fs::path(folder), error);
    // A listing that fails part way is dropped whole, unlike the recursive walks, which keep what
    // they read.
    if (error)
        return {};
    std::vector<std::string> result;
    for (auto& name : names)
        result.push_back(std::string(folder) + "/" + name.string());
    return result;
}

bool isDirectory(std::string_view path)
{
    std::error_code error;
    // Follows symbolic links, unlike isFileExists: a link to a folder counts as a directory.
    return !path.empty() && fs::is_directory(fs::path(path), error);
}

bool isFileExists(std::string_view path)
{
    return !path.empty() && existsNoFollow(fs::path(path));
}

bool deleteFileAtPath(std::string_view path)
{
    if (!isFileExists(path))
        return false;
    std::error_code error;
    fs::remove_all(fs::path(path), error);
    return !error;
}

bool renameFileToFileName(std::string_view path, std::string_view newName)
{
    if (path.empty() || !isSingleName(newName))
        return false;
    fs::path from(path);
    // The new name replaces the whole last component, so the extension must be part of it:
    // "/d/a.pdf" renamed to "b" becomes "/d/b".
    fs::path to = from.parent_path() / fs::path(newName);
    if (existsNoFollow(to))
        return false;
    return ZKFileMove::moveItem(from, to);
}

bool renameFolderToNewFolderName(std::string_view folder, std::string_view newName)
{
    if (!isSingleName(newName) || !isDirectory(folder))
        return false;
    // With a trailing separator, parent_path of "/d/a/" would be "/d/a", placing the new name
    // inside the folder instead of beside it.
    fs::path from = fs::path(normalised(folder));
    fs::path to = from.parent_path() / fs::path(newName);
    if (existsNoFollow(to))
        return false;
    switch (ZKFileMove::renameNoReplace(from, to)) {
    case ZKFileMove::Result::Moved:
        return true;
    case ZKFileMove::Result::Failed:
        return false;
    case ZKFileMove::Result::CrossDevice:
        break;
    }
    // The folder is a mount point: its entries move one by one, or none stays moved.
    std::error_code error;
    if (!fs::create_directory(to, error) || error)
        return false;
    if (!ZKFileMove::moveDirectChildren(from, to)) {
        fs::remove(to, error);
        return false;
    }
    // The entries have moved by now, so an old folder that cannot be removed does not change the
    // answer.
    fs::remove(from, error);
    return true;
}

bool moveFileToFilePath(std::string_view from, std::string_view to)
{
    if (from.empty() || to.empty() || existsNoFollow(fs::path(to)))
        return false;
    return ZKFileMove::moveItem(fs::path(from), fs::path(to));
}

bool moveFolderToNewFolderPath(std::string_view folder, std::string_view destination)
{
    if (destination.empty() || !isDirectory(folder))
        return false;
    fs::path from = fs::path(normalised(folder));
    fs::path to = fs::path(normalised(destination));
    // Refuses a destination directly inside a folder named Inbox; deeper ones pass this test.
    if (to.parent_path().filename() == "Inbox" || existsNoFollow(to))
        return false;
    std::error_code error;
    // Existing parents are no error, so only the error code is tested. Parents made here stay even
    // if the move then fails.
    fs::create_directories(to.parent_path(), error);
    if (error)
        return false;
    switch (ZKFileMove::renameNoReplace(from, to)) {
    case ZKFileMove::Result::Moved:
        return true;
    case ZKFileMove::Result::Failed:
        return false;
    case ZKFileMove::Result::CrossDevice:
        break;
    }
    // Another file system: the direct entries move one by one (a moved subfolder takes
    // its content along and is not visited again), or none stays moved.
    if (!fs::create_directory(to, error) || error)
        return false;
    if (!ZKFileMove::moveDirectChildren(from, to)) {
        fs::remove(to, error);
        return false;
    }
    fs::remove(from, error);
    return !error;
}

std::string renameFileNameForDestFilePath(std::string_view wantedPath)
{
    if (!isFileExists(wantedPath))
        return std::string(wantedPath);
    fs::path wanted(wantedPath);
    fs::path folder = wanted.parent_path();
    std::string name = wanted.filename().string();
    // Each number is applied to the original name, so with "a.pdf" and "a(1).pdf" taken the answer
    // is "a(2).pdf". The name is only found, not reserved.
    for (int n = 1;; ++n) {
        fs::path candidate = folder / numberedFileName(name, n);
        if (!existsNoFollow(candidate))
            return candidate.string();
    }
}

std::string numberedFileName(std::string_view name, int n)
{
    fs::path path(name);
    // Only the last extension is kept behind the number: "a.tar.gz" gives "a.tar(1).gz", and
    // ".hidden", which has none, gives ".hidden(1)".
    return path.stem().string() + "(" + std::to_string(n) + ")" + path.extension().string();
}

std::string lastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    // "/a/b/" gives "b", while "/" alone is returned whole instead of as an empty name.
    if (slash == std::string_view::npos || path.size() == 1)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string lowercaseExtension(std::string_view path)
{
    // Taking the last component first keeps a dot in a folder name out of it: "/v1.2/readme" has
    // no extension, nor has ".profile".
    const std::string name = lastPathComponent(path);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return lowercased(std::string_view(name).substr(dot + 1));
}

std::string lowercased(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

}
