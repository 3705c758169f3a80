#pragma once

// An entry an extraction did not write, and why ("its path runs through a link").

#include <string>

struct ZKOSArchiveSkippedEntry {
    // The entry's name as the archive gave it, or "entry N" when it has none that can
    // be read.
    std::string name;
    std::string reason;

    bool operator==(const ZKOSArchiveSkippedEntry&) const = default;
};
