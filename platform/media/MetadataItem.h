#pragma once

// One metadata item of an asset in the common key space (the container's tags
// that have a common meaning, such as its title). Plain value.

#include <string>

namespace tov {

inline constexpr const char* kMetadataCommonKeyTitle = "title";

struct MetadataItem {
    std::string commonKey;
    std::string stringValue;
};

} // namespace tov
