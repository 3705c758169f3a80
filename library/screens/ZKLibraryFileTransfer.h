#pragma once

// How files come into the library: a move that never replaces anything and says why
// it failed, and a copy that appears under its final name only when complete (a
// staged file), so a kill mid-copy leaves no half file in the list. Stateless; any
// thread.

#include "platform/foundation/ErrorOr.h"

#include <string>

namespace ZKLibraryFileTransfer {

// One rename that refuses an existing destination; across file systems the frame's
// copy-then-remove. The error names the reason (the system's, where it gave one).
tov::ErrorOr<void> moveItem(const std::string& from, const std::string& to);

// Copies a regular file to a destination where nothing exists yet. Other kinds of
// entry (folders, devices, pipes) are refused without being read.
tov::ErrorOr<void> copyFile(const std::string& from, const std::string& to);

// A name from outside (another app, a photo's original name) as a single component:
// its last path component, or fallback when that is empty, "." or "..".
std::string safeFileName(const std::string& outsideName, const std::string& fallback);

}
