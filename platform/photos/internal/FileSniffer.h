#pragma once

// Tells a file's kind from its first bytes, never from its name: the image formats
// the library takes (JPEG, PNG, GIF, HEIC/HEIF) and the movie containers
// (QuickTime, MPEG-4 family, 3GPP, Matroska/WebM, AVI), with the type identifier
// and extension the library stores them under. Stateless; any thread.

#include <string>

namespace tov::photos {

struct SniffedFile {
    enum class Kind {
        Unknown,
        Image,
        Movie,
    };
    Kind kind { Kind::Unknown };
    std::string uniformTypeIdentifier;
    std::string extension;
};

SniffedFile sniffFile(const std::string& path);

} // namespace tov::photos
