#pragma once

// Moves that never overwrite, for the file-manager helpers: a one-step rename that
// refuses an existing destination, falling back to copy-then-remove across file
// systems (the copy is staged, so the destination's name holds the whole copy or
// nothing, whatever stops the process, and never replaces anything), and the
// move of a folder's direct children that puts back what it moved when one child
// fails, so content is never split between two folders. Stateless; any thread.

#include <filesystem>

namespace ZKFileMove {

enum class Result {
    Moved,
    // Nothing was changed: the destination exists, the source is missing, or the
    // system refused.
    Failed,
    // The destination is on another file system and a one-step rename cannot reach it.
    CrossDevice,
};

// One rename that fails instead of replacing an existing destination.
Result renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a file, a folder with its content or a symbolic link (as a link) to `to`,
// which must not exist, as a staged file or folder (StagedFile, StagedFolder): the name
// appears only once the copy is whole. False when anything failed; nothing is left.
bool copyItemStaged(const std::filesystem::path& from, const std::filesystem::path& to);

// renameNoReplace, and across file systems copyItemStaged followed by removal of the
// source. False when anything failed; a partial copy is removed and the source is kept.
bool moveItem(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves every direct entry of folder `from` into the existing empty folder `to`. When
// one fails, moves what already moved back into `from` and answers false.
bool moveDirectChildren(const std::filesystem::path& from, const std::filesystem::path& to);

}
