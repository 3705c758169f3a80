#pragma once

// Small upright JPEG copies of the library's photos and video posters (long side
// kThumbnailSide pixels, never enlarged), and videos' full-size posters, kept in the
// library's thumbnails/ folder, made on first use and reused by later requests. Written to a temporary name and renamed, so a
// reader never sees half a file. Stateless apart from the folder; any thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/internal/AssetRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {

class Image;

class ThumbnailCache {
public:
    // Big enough for a grid cell at scale 3 (3 x ~130 points), small enough to decode
    // in a few milliseconds.
    static constexpr int kThumbnailSide = 512;

    explicit ThumbnailCache(std::string folder)
        : m_folder(std::move(folder))
    {
    }

    // The cached thumbnail, made from the decoded original when missing.
    ErrorOr<std::shared_ptr<Image>> thumbnail(const AssetRecord& record, const std::shared_ptr<Image>& decodedOriginal);
    std::shared_ptr<Image> cachedThumbnail(const AssetRecord& record) const;
    // A video's upright first picture at full size, kept once read from storedPath.
    ErrorOr<std::shared_ptr<Image>> poster(const AssetRecord& record, const std::string& storedPath);
    std::string pathFor(const AssetRecord& record) const;

private:
    ErrorOr<void> store(const std::string& path, const std::vector<uint8_t>& bytes);
    std::string m_folder;
};

} // namespace tov
