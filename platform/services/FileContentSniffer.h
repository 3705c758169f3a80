#pragma once

// Tells what a file holds by its content, never by its name, for the previews and
// thumbnails: a picture (JPEG, PNG, GIF or HEIF by their signatures), a PDF, plain
// text (UTF-8 or GB 18030 without binary control bytes), media with a video or audio
// track (probed by the media layer), or something else. Also decodes plain text.
// Stateless; any thread. Probing media opens the file, so it belongs off the main
// thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tov {

class Asset;

enum class FileContentKind {
    Missing,
    Folder,
    Picture,
    PDF,
    Text,
    Media,
    Other,
};

class FileContentSniffer {
public:
    // How much of a file is read to tell text from binary data.
    static constexpr size_t kTextSampleBytes = 64 * 1024;

    // Follows links. An empty file is Other (there is nothing to show). For Media, the
    // asset probed to tell it is handed back through mediaAsset when given, so that the
    // caller does not probe the file a second time.
    static FileContentKind kindOfFileAtPath(const std::string& path, std::shared_ptr<Asset>* mediaAsset = nullptr);

    // The first maxBytes of the file, and whether the file went on beyond them.
    struct Prefix {
        std::string bytes;
        bool truncated { false };
    };
    static std::optional<Prefix> readPrefix(const std::string& path, size_t maxBytes);

    // The bytes as UTF-8 text when they are UTF-8, else when they are GB 18030; a
    // character cut off at the end of a truncated sample is dropped. Nothing when
    // they are neither, or hold control bytes that text does not have.
    static std::optional<std::string> decodeText(std::string_view bytes, bool truncated);
};

} // namespace tov
