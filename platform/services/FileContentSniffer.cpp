#include "platform/services/FileContentSniffer.h"

#include "platform/foundation/TextEncoding.h"
#include "platform/media/Asset.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <libheif/heif.h>
#include <unistd.h>

namespace tov {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic)
{
    return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

bool isPicture(std::string_view bytes)
{
    if (startsWith(bytes, "\xFF\xD8\xFF") || startsWith(bytes, "\x89PNG\r\n\x1A\n") || startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return true;
    // libheif reads only the leading "ftyp" box and knows its own brands, which
    // tells a HEIC picture from an MP4 movie that has the same box.
    if (bytes.size() < 12)
        return false;
    auto kind = heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(std::min<size_t>(bytes.size(), 64)));
    return kind == heif_filetype_yes_supported;
}

// Text has no NUL and no C0 control bytes other than tab, line and page breaks and
// escape; binary files nearly always do (every MP4 box header has zero bytes).
bool hasBinaryControlBytes(std::string_view bytes)
{
    for (unsigned char c : bytes) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1B)
            return true;
    }
    return false;
}

// The probed asset when the file has a video or audio track.
std::shared_ptr<Asset> mediaAssetAt(const std::string& path)
{
    auto asset = Asset::createWithURL(path);
    for (const auto& track : asset->tracks()) {
        if (track->mediaType == MediaType::Video || track->mediaType == MediaType::Audio)
            return asset;
    }
    return nullptr;
}

} // namespace

std::optional<FileContentSniffer::Prefix> FileContentSniffer::readPrefix(const std::string& path, size_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Prefix prefix;
    // One byte more than wanted tells whether the file goes on.
    prefix.bytes.resize(maxBytes + 1);
    size_t filled = 0;
    while (filled < prefix.bytes.size()) {
        ssize_t got = ::read(fd, prefix.bytes.data() + filled, prefix.bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    prefix.truncated = filled > maxBytes;
    prefix.bytes.resize(std::min(filled, maxBytes));
    return prefix;
}

std::optional<std::string> FileContentSniffer::decodeText(std::string_view bytes, bool truncated)
{
    if (hasBinaryControlBytes(bytes))
        return std::nullopt;
    // A truncated sample may end inside a character: UTF-8 sequences and GB 18030
    // four-byte sequences leave up to three bytes behind.
    const size_t maxCut = truncated ? std::min<size_t>(3, bytes.size()) : 0;
    for (size_t cut = 0; cut <= maxCut; ++cut) {
        auto head = bytes.substr(0, bytes.size() - cut);
        if (TextEncoding::isValidUTF8(head))
            return std::string(head);
    }
    for (size_t cut = 0; cut <= maxCut; ++cut) {
        if (auto text = TextEncoding::toUTF8(bytes.substr(0, bytes.size() - cut), "GB18030"))
            return text;
    }
    return std::nullopt;
}

FileContentKind FileContentSniffer::kindOfFileAtPath(const std::string& path, std::shared_ptr<Asset>* mediaAsset)
{
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return FileContentKind::Missing;
    if (std::filesystem::is_directory(status))
        return FileContentKind::Folder;
    // Devices and pipes could block a read for ever.
    if (!std::filesystem::is_regular_file(status))
        return FileContentKind::Other;
    auto prefix = readPrefix(path, kTextSampleBytes);
    if (!prefix)
        return FileContentKind::Missing;
    if (prefix->bytes.empty())
        return FileContentKind::Other;
    if (isPicture(prefix->bytes))
        return FileContentKind::Picture;
    if (startsWith(prefix->bytes, "%PDF-"))
        return FileContentKind::PDF;
    // Text before media: FFmpeg has demuxers that take text files for video (ANSI art).
    if (decodeText(prefix->bytes, prefix->truncated))
        return FileContentKind::Text;
    auto asset = mediaAssetAt(path);
    if (!asset)
        return FileContentKind::Other;
    if (mediaAsset)
        *mediaAsset = std::move(asset);
    return FileContentKind::Media;
}

} // namespace tov
