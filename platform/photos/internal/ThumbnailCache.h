#pragma once

// Small upright JPEG copies of the library's photos and video posters (short side at
// most kThumbnailSide pixels, long side at most three times that, never enlarged), and
// videos' full-size posters, kept in the library's thumbnails/ folder, made on first
// use and reused by later requests. Written to a temporary name and renamed, so a
// reader never sees half a file. Stateless apart from the folder; any thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/photos/internal/AssetRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {

class Image;

class ThumbnailCache {
public:
    // A grid cell at scale 3 (3 x ~130 points) is filled by any shape of picture
    // (a square cell shows a wide one's middle, so the short side is what counts);
    // small enough to decode in a few milliseconds.
    static constexpr int kThumbnailSide = 400;
    // The kept copy's pixel size for a picture of that upright size.
    static Size thumbnailSizeFor(Size upright);

    explicit ThumbnailCache(std::string folder)
        : m_folder(std::move(folder))
    {
    }

    // The cached thumbnail, made from the decoded original when missing or of another
    // size than thumbnailSizeFor gives (kept by an older geometry).
    ErrorOr<std::shared_ptr<Image>> thumbnail(const AssetRecord& record, const std::shared_ptr<Image>& decodedOriginal);
    std::shared_ptr<Image> cachedThumbnail(const AssetRecord& record) const;
    // A video's upright first picture at full size, kept once read from storedPath.
    ErrorOr<std::shared_ptr<Image>> poster(const AssetRecord& record, const std::string& storedPath);
    std::shared_ptr<Image> cachedPoster(const AssetRecord& record) const;
    std::string pathFor(const AssetRecord& record) const;

private:
    std::string posterPathFor(const AssetRecord& record) const;
    ErrorOr<void> store(const std::string& path, const std::vector<uint8_t>& bytes);
    std::string m_folder;
};

} // namespace tov
