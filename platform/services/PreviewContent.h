#pragma once

// What a preview page shows, made off the main thread from the file's content: the
// decoded picture, the opened PDF with its page sizes, the text (the first 1 MiB,
// UTF-8 else GB 18030) cut into chunks at line breaks, the fact that the file plays
// (video or audio), or, for anything else and for a file that is gone, the facts the
// empty preview shows. Made on any thread by load(); handed to the main thread as a
// value.

#include "platform/graphics/Geometry.h"
#include "platform/services/FileContentSniffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class Image;
class PDFDocument;

struct PreviewContent {
    // The most text a page shows.
    static constexpr size_t kMaximumTextBytes = 1024 * 1024;
    // Text is shown in chunks of about this many bytes (cut at a line break when
    // there is one), so a page lays out only what is on screen.
    static constexpr size_t kTextChunkBytes = 2048;

    enum class Kind {
        Picture,
        PDF,
        Text,
        Media,
        Empty,
    };

    Kind kind { Kind::Empty };
    std::string path;
    std::shared_ptr<Image> picture;
    std::shared_ptr<PDFDocument> document;
    std::vector<Size> pageSizes;
    std::vector<std::string> textChunks;
    // The empty preview's facts.
    std::string name;
    std::string kindDescription;
    std::optional<uint64_t> fileSize;

    // Blocking: reads and decodes the file.
    static PreviewContent load(const std::string& path);

    // Splits text into chunks of at most about maxBytes, each ending after a line
    // break when the chunk has one, never inside a UTF-8 character.
    static std::vector<std::string> chunksOfText(const std::string& text, size_t maxBytes);
    // The file's name: the path's last component, trailing slashes ignored.
    static std::string nameForPath(const std::string& path);
    // "Folder", "<EXT> File" or "Document".
    static std::string kindDescriptionForPath(const std::string& path, bool isFolder);
    // File sizes as the platform writes them: "Zero KB", "1 byte", "999 bytes",
    // "12 KB", "3.4 MB" (1000-based).
    static std::string fileSizeDescription(uint64_t bytes);
};

} // namespace tov
