/*
 * Turns a file into something a preview can show. load() sniffs the content, then decodes a
 * picture, opens a PDF and measures its pages, or splits text into chunks. When that fails or the
 * kind is not one it handles, it falls back to a description with name, kind and size. The helpers
 * for names, sizes and chunks use no stored state and can be called on their own.
 */
#include "platform/services/PreviewContent.h"

#include "platform/foundation/SystemText.h"
#include "platform/graphics/Image.h"
#include "platform/services/PDFDocument.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace tov {

namespace {

// Backs up from position to the start of a UTF-8 character.
size_t characterStart(const std::string& text, size_t position)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, which the mask tests. A position at the end
    // of the text is already a boundary.
    while (position > 0 && position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80)
        --position;
    return position;
}

// The fallback for whatever cannot be previewed. The error_code overloads report a missing or
// unreadable path without throwing, and fileSize is filled in for regular files whose size can be
// read.
PreviewContent emptyContent(const std::string& path)
{
    PreviewContent content;
    content.kind = PreviewContent::Kind::Empty;
    content.path = path;
    content.name = PreviewContent::nameForPath(path);
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    bool isFolder = !error && std::filesystem::is_directory(status);
    content.kindDescription = PreviewContent::kindDescriptionForPath(path, isFolder);
    if (!error && std::filesystem::is_regular_file(status)) {
        auto size = std::filesystem::file_size(path, error);
        if (!error)
            content.fileSize = size;
    }
    return content;
}

} // namespace

// Cuts text into pieces of at most maxBytes, preferably after a line break, otherwise between
// characters. With maxBytes 5, "ab\ncdef" gives "ab" and "cdef". Empty text gives no chunks.
std::vector<std::string> PreviewContent::chunksOfText(const std::string& text, size_t maxBytes)
{
    std::vector<std::string> chunks;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + maxBytes);
        if (end < text.size()) {
            // Searches back from the last byte that fits. A break before start belongs to an
            // earlier chunk and is ignored.
            auto lineBreak = text.rfind('\n', end - 1);
            if (lineBreak != std::string::npos && lineBreak >= start)
                end = lineBreak + 1;
            else
                end = std::max(start + 1, characterStart(text, end));
        }
        std::string chunk = text.substr(start, end - start);
        // The row draws its own line ends; a chunk's last break would add an empty line.
        if (!chunk.empty() && chunk.back() == '\n')
            chunk.pop_back();
        if (!chunk.empty() && chunk.back() == '\r')
            chunk.pop_back();
        chunks.push_back(std::move(chunk));
        // Continues from end rather than from the chunk's length, since the trimmed line ending
        // was consumed too.
        start = end;
    }
    return chunks;
}

std::string PreviewContent::nameForPath(const std::string& path)
{
    std::string_view view = path;
    // Trailing slashes go first, so "/a/b/" gives "b" and not an empty name.
    while (view.size() > 1 && view.back() == '/')
        view.remove_suffix(1);
    auto slash = view.rfind('/');
    return std::string(slash == std::string_view::npos ? view : view.substr(slash + 1));
}

std::string PreviewContent::kindDescriptionForPath(const std::string& path, bool isFolder)
{
    if (isFolder)
        return SystemText::localized("Folder");
    std::string name = PreviewContent::nameForPath(path);
    auto dot = name.rfind('.');
    // No dot, a leading dot as in ".profile" and a trailing dot as in "name." do not count as an
    // extension. Otherwise the last dot decides, so "a.tar.gz" is described by "GZ".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return SystemText::localized("Document");
    std::string extension = name.substr(dot + 1);
    for (auto& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return SystemText::formatted("%@ File", extension);
}

std::string PreviewContent::fileSizeDescription(uint64_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    static constexpr const char* kUnits[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    double value = static_cast<double>(bytes) / 1000;
    size_t unit = 0;
    // From 999.95 on, one decimal would round to 1000.0, so the next unit is used: 999,960,000
    // bytes read "1 GB". For comparison, 2,340,000 bytes give "2.3 MB" and 2,040,000 give "2 MB".
    while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // Kilobytes are whole; larger units get one decimal unless it is zero.
    if (unit == 0 || std::fabs(value - std::round(value)) < 0.05)
        std::snprintf(text, sizeof(text), "%.0f %s", std::round(value), kUnits[unit]);
    else
        std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
    return text;
}

// Failures do not reach the caller as errors; they come back as content of kind Empty.
PreviewContent PreviewContent::load(const std::string& path)
{
    const FileContentKind kind = FileContentSniffer::kindOfFileAtPath(path);
    PreviewContent content;
    content.path = path;
    switch (kind) {
    case FileContentKind::Picture: {
        auto image = Image::fromFile(path);
        if (image.isError())
            return emptyContent(path);
        content.kind = Kind::Picture;
        content.picture = image.releaseValue();
        return content;
    }
    case FileContentKind::PDF: {
        auto opened = PDFDocument::open(path);
        if (opened.isError() || opened.value()->pageCount() < 1)
            return emptyContent(path);
        content.kind = Kind::PDF;
        content.document = std::shared_ptr<PDFDocument>(opened.releaseValue());
        // One size per page in page order, so an index into pageSizes is also the page index.
        for (int i = 0; i < content.document->pageCount(); ++i)
            content.pageSizes.push_back(content.document->pageSize(i));
        return content;
    }
    case FileContentKind::Text: {
        // At most kMaximumTextBytes are read, so a huge file is previewed by its beginning.
        auto prefix = FileContentSniffer::readPrefix(path, kMaximumTextBytes);
        if (!prefix)
            return emptyContent(path);
        auto text = FileContentSniffer::decodeText(prefix->bytes, prefix->truncated);
        if (!text)
            return emptyContent(path);
        content.kind = Kind::Text;
        content.textChunks = chunksOfText(*text, kTextChunkBytes);
        return content;
    }
    case FileContentKind::Media:
        // Media is not opened here; the result carries its kind and path.
        content.kind = Kind::Media;
        return content;
    default:
        return emptyContent(path);
    }
}

} // namespace tov
