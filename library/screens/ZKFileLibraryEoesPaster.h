#pragma once

// The copying behind the library's Paste: sources into a folder, each under a free
// name there. Links are copied as the links they are, folders are listed before their
// copy exists (a folder pasted into itself copies its content once) and filled as
// staged folders, files through staged, exclusive copies; hidden and staging entries
// of a folder stay behind. Runs on queue(), one paste after another; it touches
// nothing but the file system, so it may run on any thread.

#include "platform/foundation/DispatchQueue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKFileLibraryEoesPaster {
public:
    // The serial queue that pastes run on.
    static std::shared_ptr<tov::DispatchQueue> queue();
    // The last destination of this level, or none when a copy of this level failed:
    // the failure stops the level, and its reason (in the user's terms) goes into
    // failures, as do those of the levels below.
    static std::optional<std::string> pasteIntoFolder(const std::vector<std::string>& sources, const std::string& folder,
        const std::vector<std::string>& hidden, std::vector<std::string>& failures);
};
