#pragma once

// Moves a finished staged tree into a folder that exists, entry by entry. A name free
// there takes the entry in one rename (a folder with its whole tree); a folder there
// takes the entries below it; a file, link or anything else that is not a folder gives
// way when overwriting, in one exchange, so the name always holds the old entry or the
// new one and the old one ends in the staged tree; any other clash keeps what is there.
// A link where the staged tree has a folder is never entered: everything the tree holds
// below it is skipped, each by its name. A failure puts back what had moved, leaving the
// folder as it was found. Neither descriptor is owned.

#include "platform/foundation/Error.h"
#include "platform/foundation/ErrorOr.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ZKOSArchiveFolderMerge {
public:
    struct Hooks {
        // The error for a call that failed with err on a path inside the destination.
        std::function<tov::Error(int err, const std::string& path)> writeError;
        std::function<void(std::string_view name, std::string_view reason)> skipEntry;
        std::function<void(const std::string& text)> log;
    };

    ZKOSArchiveFolderMerge(int stagedFd, int destinationFd, std::string destination, bool overwrite, Hooks hooks);

    // Names at the top of the staged tree that are never moved (its own marker).
    void ignoreTopLevelName(std::string name) { m_ignored.push_back(std::move(name)); }
    tov::ErrorOr<void> run();

private:
    // An entry moved in, or exchanged with what stood there.
    struct Step {
        std::vector<std::string> components;
        bool exchanged { false };
    };

    tov::ErrorOr<void> mergeFolder(int stagedFd, int destinationFd, const std::vector<std::string>& components);
    void undo(const Step& step);
    void skipTree(int parentFd, const std::vector<std::string>& components);
    tov::Error failure(int err, const std::vector<std::string>& components) const;

    int m_stagedFd;
    int m_destinationFd;
    std::string m_destination;
    bool m_overwrite;
    Hooks m_hooks;
    std::vector<std::string> m_ignored;
    std::vector<Step> m_steps;
};
