#pragma once

// One user album as the index stores it. Plain value.

#include <cstdint>
#include <string>

namespace tov {

struct AlbumRecord {
    int64_t sequence { 0 };
    std::string localIdentifier;
    // Data only: two albums may share a title, and a title is never a path.
    std::string title;
    double creationDate { 0 };
    size_t assetCount { 0 };
};

} // namespace tov
