#pragma once

// The file manager's path helpers: the app's folders, paths kept relative to the app's
// home, a free file name, and renames and moves that never overwrite anything. Paths
// are UTF-8 strings; "nothing" is an empty optional. Stateless apart from the current
// Sandbox; any thread (the compress drivers call them on their work queues).
//
// Paths are compared after lexical normalisation and on component boundaries, so
// ".../Documents/Inbox2" is not the Inbox and a relative path cannot climb out of the
// home with "..". Failures come back as false or an empty list, never as an exception.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZKFileManagerPaths {

// The folder with relative appended as a path component; an empty relative gives the
// folder itself.
std::string pathInDocuments(std::string_view relative = {});
std::string pathInLibrary(std::string_view relative = {});
std::string pathInLibraryCaches(std::string_view relative = {});

// The part after the app's home, starting with "/" ("/Documents/a.mp4"); a path
// outside the home, or the home itself, comes back unchanged; nothing for "".
std::optional<std::string> relatedFilePathForFullFilePath(std::string_view fullPath);
// The home with path appended, or path unchanged when it is already inside the home;
// nothing for "" and for a path that would lead out of the home.
std::optional<std::string> fullPathForRelatedFilePath(std::string_view path);

bool isInAppHomePath(std::string_view path);
// True when the path runs through a "Documents/Inbox" folder (whole components).
bool isInInboxPath(std::string_view path);
// True when the path is the Documents folder itself.
bool isDocumentPath(std::string_view path);

// The device setting that fixes the free bytes (a simulated nearly full disk).
inline constexpr const char* kFreeDiskBytesSetting = "free_disk_bytes";
// Bytes available to the app on the file system of the device's home, or the device
// setting free_disk_bytes when it is set; 0 when that cannot be asked.
uint64_t freeDiskSpaceInBytes();

// A non-empty name containing neither "/" nor "." (so also no extension).
bool isFileNameLegal(std::string_view name);
// Non-empty and ASCII only.
bool isPasswordLegal(std::string_view password);
// True for A-Z, a-z and 0-9. Writes nothing anywhere: typed characters can be a password.
bool judgeTextFieldInputCStringASCII(int character);

// Full paths of every entry below Documents/folder (or Library/folder), at any depth,
// each folder before its content and entries of a folder in name order. Links to
// folders are listed, not followed.
std::vector<std::string> subpathsInDocuments(std::string_view folder = {});
std::vector<std::string> subpathsInLibrary(std::string_view folder = {});
std::vector<std::string> subPathsInDirectory(std::string_view folder);
// folder + "/" + name for each direct entry, hidden ones included, in name order;
// empty when the folder cannot be read.
std::vector<std::string> contentsFullPathOfDirectoryAtPath(std::string_view folder);

bool isDirectory(std::string_view path);
// A non-empty path at which a file, folder or link (even a dangling one) exists.
bool isFileExists(std::string_view path);
// Removes the file, or the folder with its content. False when nothing was there.
bool deleteFileAtPath(std::string_view path);

// Gives the file newName in its folder. False when newName is not a single name or is
// taken, or the move fails; nothing is overwritten.
bool renameFileToFileName(std::string_view path, std::string_view newName);
// Gives the folder newName in its parent, with all of its content. False (touching
// nothing) when newName is not a single name or is taken; otherwise one rename, and
// across file systems a move of the direct entries that is undone when one fails.
bool renameFolderToNewFolderName(std::string_view folder, std::string_view newName);
// Moves a file to a destination where nothing exists yet.
bool moveFileToFilePath(std::string_view from, std::string_view to);
// Moves a folder with its content to destination (creating its parent folders). False,
// touching the source, when destination exists or its parent folder is named "Inbox";
// everything ends at the destination or, on failure, back in the source.
bool moveFolderToNewFolderPath(std::string_view folder, std::string_view destination);

// wantedPath when nothing exists there, else the first free "name(n).ext" in the same
// folder for n = 1, 2, ... (clip.mp4 → clip(1).mp4 → clip(2).mp4; clip(1).mp4 →
// clip(1)(1).mp4; no extension added when there is none).
std::string renameFileNameForDestFilePath(std::string_view wantedPath);
// The n-th free-name candidate for a file name: "clip.mp4", 2 → "clip(2).mp4".
std::string numberedFileName(std::string_view name, int n);

// The last component, trailing slashes ignored.
std::string lastPathComponent(std::string_view path);
// The lower-cased extension without the dot ("" for none; a name that starts with its
// only dot has none).
std::string lowercaseExtension(std::string_view path);
// The text with its ASCII letters lower-cased (names are compared this way).
std::string lowercased(std::string_view text);

}
