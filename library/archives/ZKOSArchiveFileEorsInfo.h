#pragma once

// One listed archive entry: its path inside the archive and its size. A plain value.

#include <cstdint>
#include <string>

struct ZKOSArchiveFileEorsInfo {
    std::string filePath;
    uint64_t fileSize { 0 };
};
